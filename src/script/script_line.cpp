/*
 * Turns script text into lines, comma-separated fields and heap blocks. The line and field readers
 * take a position and return the next one, so a caller loops until null. Block reading runs on the
 * line reader without a value buffer, which leaves "=" as plain text there.
 */
#include "script/script_line.h"

#include "platform/mem.h"
#include "platform/str.h"
#include "platform/sys.h"

const char* read_script_line(const char* pos, char* line, char* value, bool& had_equals, bool& was_cut) {
  had_equals = false;
  was_cut = false;
  if (!pos || !*pos) return nullptr;
  uint32_t written = 0;
  uint32_t index = 0;  // characters of this line consumed so far, the "=" that splits it included
  int32_t value_start = -1;
  for (;;) {
    char ch = *pos;
    if (ch == 0) break;
    ++pos;
    // A lone CR ends a line as CR LF does; the character after it belongs to the next line.
    if (ch == '\r') {
      if (*pos == '\n') ++pos;
      break;
    }
    if (ch == '\n') break;
    if (ch == '=' && value && value_start < 0) {
      had_equals = true;
      // The "=" is not stored, so this index is both the keyword's length and the value's start:
      // "Path=x" is held as "Pathx" with 4 here.
      value_start = static_cast<int32_t>(written);
      ++index;
      continue;
    }
    line[written++] = ch;
    // Without a split, the cut comes at index 4095 with 4096 characters written, which leaves
    // line[4096] for the terminator.
    if (index > ScriptLineChars - 2) {
      was_cut = true;
      break;
    }
    ++index;
  }
  line[written] = 0;
  if (value) {
    value[0] = 0;
    if (value_start >= 0) {
      const char* raw = line + value_start;
      char expanded[ScriptValueSize];
      uint32_t needed = sys_expand_environment(raw, expanded, sizeof expanded);
      str_copy_safe(value, needed != 0 && needed <= sizeof expanded ? expanded : raw, ScriptValueSize);
      // Must follow the copy, because this terminator overwrites the value's first character.
      line[value_start] = 0;
    }
  }
  return pos;
}

const char* split_field(const char* pos, char* field) {
  field[0] = 0;
  if (!pos || !*pos) return nullptr;
  const char* start = pos;
  uint32_t written = 0;
  bool quoted = false;
  auto put = [&](char ch) {
    if (written < ScriptFieldSize - 1) field[written++] = ch;
  };
  while (*pos) {
    char ch = *pos;
    if (ch == '"' && pos[1] == '"') {
      // "" opening a field and closing it at once is an empty quoted string, not a quote.
      if (pos == start && !quoted && (pos[2] == ',' || pos[2] == 0)) {
        pos += 2;
        continue;
      }
      put('"');
      pos += 2;
      continue;
    }
    if (ch == '"') {
      // The search runs past commas to the end of the value; in 5" disk,x it finds no partner, so
      // the quote is text and the comma still splits.
      if (quoted) {
        quoted = false;
      } else if (str_find_char(pos + 1, '"')) {
        quoted = true;
      } else {
        put(ch);
      }
      ++pos;
      continue;
    }
    if (ch == ',' && !quoted) {
      field[written] = 0;
      ++pos;
      while (*pos == ' ' || *pos == '\t') ++pos;
      return pos;
    }
    put(ch);
    ++pos;
  }
  field[written] = 0;
  return pos;
}

char* read_text_block(const char* pos) { return read_text_block_within(pos, ScriptBlockLimit); }

char* read_text_block_within(const char* pos, uint32_t limit) {
  if (limit > ScriptBlockLimit) limit = ScriptBlockLimit;
  char* text = static_cast<char*>(mem_alloc(ScriptBlockSize));
  if (!text) return nullptr;
  uint32_t length = 0;
  char line[ScriptLineSize];
  bool had_equals;
  bool was_cut;
  while ((pos = read_script_line(pos, line, nullptr, had_equals, was_cut)) != nullptr) {
    if (length == 0 && line[0] == '{') continue;
    if (line[0] == '}') break;
    uint32_t line_length = str_length(line);
    // After this test length is at most limit, so CR LF brings it to 65533 at most and the
    // terminator still fits.
    if (line_length + length > limit) break;
    mem_copy(text + length, line, line_length);
    length += line_length;
    if (!was_cut) {
      while (length > 0 && text[length - 1] == ' ') --length;
      text[length++] = '\r';
      text[length++] = '\n';
    }
  }
  text[length] = 0;
  return text;
}

void unescape_message(char* text) {
  char* out = text;
  while (*text) {
    // Pairs are consumed from the left, so two backslashes followed by n give one backslash and
    // the letter n.
    if (text[0] == '\\' && (text[1] == '\\' || text[1] == 'n')) {
      *out++ = text[1] == 'n' ? '\n' : '\\';
      text += 2;
    } else {
      *out++ = *text++;
    }
  }
  *out = 0;
}
