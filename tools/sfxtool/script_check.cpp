/*
 * Checks a script in two stages. script_fits looks at raw bytes and rejects text that could not be
 * read back, while check_script walks the lines and collects warnings without stopping. The walk
 * goes through next_piece, which turns what the line reader returns into numbered physical lines
 * held in a LineCursor. When a command opens a block, block_end looks ahead on a copy of that
 * cursor, so the main loop still visits the block's lines itself.
 */
#include "script_check.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "script/script_line.h"
#include "script/script_pass.h"

namespace {

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
// The text is cut at 511 characters, which matters because a quoted keyword can be far longer than
// that; vsnprintf still ends it with a NUL.
std::string format(const char* f, ...) {
  char text[512];
  va_list args;
  va_start(args, f);
  vsnprintf(text, sizeof text, f, args);
  va_end(args);
  return text;
}

uint32_t line_of_offset(const std::string& s, size_t offset) {
  uint32_t line = 1;
  for (size_t i = 0; i < offset && i < s.size(); ++i) {
    if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) ++line;
  }
  return line;
}

// The module's line reader over the text, with physical line numbers: a piece that the reader
// cut is continued by the next one on the same line.
struct LineCursor {
  const char* pos;
  // Physical number of the line that pos stands in; it stays the same while a cut line is still
  // being read.
  uint32_t next_line;
  bool continued;  // the piece read last was cut: the next one belongs to its line
};

struct Piece {
  char line[ScriptLineSize];
  char value[ScriptValueSize];
  bool had_equals;
  bool was_cut;
  uint32_t number;
  const char* after;  // position of the next piece
};

// Reads one piece and moves the cursor past it; false at the end leaves the cursor as it was.
// Without with_value the reader gets no value buffer, so p.value then holds nothing usable.
bool next_piece(LineCursor& c, Piece& p, bool with_value) {
  const char* next = read_script_line(c.pos, p.line, with_value ? p.value : nullptr, p.had_equals, p.was_cut);
  if (!next) return false;
  p.number = c.next_line;
  p.after = next;
  c.pos = next;
  if (!p.was_cut) ++c.next_line;
  c.continued = p.was_cut;
  return true;
}

bool is_ignored_line(const char* line) {
  return line[0] == 0 || line[0] == '{' || line[0] == '}' || line[0] == ';';
}

std::string trimmed(const char* s) {
  std::string t(s);
  size_t a = t.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = t.find_last_not_of(" \t");
  return t.substr(a, b - a + 1);
}

std::string unknown_keyword(const char* keyword) {
  // The tests run left to right and stop at the first mismatch, so a keyword shorter than three
  // bytes is not read past its terminator.
  if (static_cast<uint8_t>(keyword[0]) == 0xEF && static_cast<uint8_t>(keyword[1]) == 0xBB &&
      static_cast<uint8_t>(keyword[2]) == 0xBF)
    return "the script starts with a UTF-8 byte-order mark, which becomes part of its first keyword; save it without one";
  std::string t = trimmed(keyword);
  // "Text " with a trailing blank is unknown while its trimmed form "Text" is known, so the blank
  // is the cause to report.
  if (t != keyword && script_keyword_index(t.c_str()) >= 0)
    return format("unknown keyword \"%s\": blanks around the keyword or before \"=\" belong to it", keyword);
  return format("unknown keyword \"%s\"", keyword);
}

// Fields the passes get from a Shortcut value: split_field until nothing is left.
uint32_t field_count(const char* value, std::string* second) {
  char field[ScriptFieldSize];
  uint32_t count = 0;
  const char* pos = value;
  while ((pos = split_field(pos, field)) != nullptr) {
    if (count == 1) *second = field;
    ++count;
  }
  return count;
}

// Where the block that starts at the line after `cursor` ends: the last line number it covers
// (its "}" line), or the last line of the script when it has no "}" line (closed stays false).
uint32_t block_end(LineCursor cursor, bool* closed) {
  // The cursor is a by-value copy, so this look-ahead does not move the caller's position.
  Piece p;
  bool any_text = false;
  uint32_t last = cursor.next_line;
  *closed = false;
  while (next_piece(cursor, p, false)) {
    last = p.number;
    // Lines starting with "{" are skipped only before the first other line; even an empty line
    // counts as text and ends that opening part.
    if (!any_text && p.line[0] == '{') continue;
    if (p.line[0] == '}') {
      *closed = true;
      return last;
    }
    any_text = true;
  }
  return last;
}

}  // namespace

// Stops at the first problem found, so error describes just that one.
bool script_fits(const std::string& script, std::string* error) {
  if (script.size() > ScriptSizeLimit) {
    *error = format("the script is %u bytes; an installer holds at most %u bytes of script (the module reads it from "
                    "the last 32,768 bytes of its file)",
                    static_cast<unsigned>(script.size()), static_cast<unsigned>(ScriptSizeLimit));
    return false;
  }
  size_t nul = script.find('\0');
  if (nul != std::string::npos) {
    *error = format("line %u holds a NUL byte: the module's script would end there", line_of_offset(script, nul));
    return false;
  }
  size_t end = script.find(std::string("PK\x05\x06", 4));
  if (end != std::string::npos) {
    *error = format("line %u holds the bytes \"PK\\5\\6\" of a ZIP end record: the module would take them for the "
                    "end of its archive",
                    line_of_offset(script, end));
    return false;
  }
  return true;
}

std::vector<ScriptIssue> check_script(const std::string& script) {
  std::vector<ScriptIssue> issues;
  const int32_t kw_text = script_keyword_index("Text");
  const int32_t kw_license = script_keyword_index("License");
  const int32_t kw_shortcut = script_keyword_index("Shortcut");
  // Reading from c_str() makes the terminating NUL the end of the text.
  LineCursor cursor = {script.c_str(), 1, false};
  Piece p;
  uint32_t block_last = 0;       // last line of the block being read, 0 outside blocks
  uint32_t block_first = 0;
  const char* block_keyword = "";
  uint32_t cut_reported = 0;
  while (true) {
    // Must be taken before next_piece, which overwrites the flag with the state of the piece it
    // reads.
    bool continuation = cursor.continued;
    if (!next_piece(cursor, p, true)) break;
    // A very long line can give several cut pieces with the same number; remembering that number
    // keeps it to one warning. The test comes before the skips below, so lines inside blocks are
    // covered too.
    if (p.was_cut && cut_reported != p.number) {
      cut_reported = p.number;
      issues.push_back({p.number, format("the line is longer than %u characters: the module reads the rest as a line "
                                         "of its own",
                                         static_cast<unsigned>(ScriptLineChars - 1))});
    }
    if (continuation) continue;  // the rest of a cut line: not a command of its own to the author
    if (block_last && p.number > block_last) block_last = 0;
    int32_t keyword = script_keyword_index(p.line);
    if (block_last) {
      // Inside a block only known keywords are reported; other lines are ordinary text there.
      if (keyword >= 0 && p.number > block_first)
        issues.push_back({p.number, format("this line of the %s block is also run as the command %s; begin it "
                                           "differently",
                                           block_keyword, script_keyword_name(keyword))});
      continue;
    }
    if (keyword < 0) {
      if (!is_ignored_line(p.line)) issues.push_back({p.number, unknown_keyword(p.line)});
      continue;
    }
    if (keyword == kw_shortcut) {
      std::string target;
      uint32_t n = field_count(p.value, &target);
      if (n < 2 || n > 6) {
        issues.push_back({p.number, format("Shortcut has %u fields; it takes 2 to 6: kind, target, folder, "
                                           "description, name, icon",
                                           n)});
      } else if (target.empty()) {
        issues.push_back({p.number, "Shortcut has no target (its second field is empty)"});
      }
    }
    // Text opens a block only when written without "="; License opens one in either form.
    if ((keyword == kw_text && !p.had_equals) || keyword == kw_license) {
      bool closed;
      block_first = p.number;
      block_last = block_end(cursor, &closed);
      block_keyword = script_keyword_name(keyword);
      if (!closed) {
        issues.push_back({p.number, format("the %s block has no closing \"}\" line: it runs to the end of the script",
                                           block_keyword)});
      }
      if (block_last < block_first + 1) block_last = 0;
    }
  }
  return issues;
}
