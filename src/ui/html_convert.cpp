#include "ui/html_convert.h"

#include "platform/mem.h"
#include "platform/str.h"

namespace {

const char StyleBlock[] = "<style>body{font-family:\"Arial\";font-size:12;}</style>";

// Case-insensitive "text starts with tag"; never reads past the text's terminator.
bool starts_with_ci(const char* text, const char* tag) {
  return str_compare_ci_n(text, tag, str_length(tag)) == 0;
}

}  // namespace

uint32_t html_buffer_size(uint32_t length) {
  if (length > (0xFFFFFFFFu - 256) / 6) return 0;
  return length * 6 + 256;
}

bool has_closing_tag(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (p[0] != '<' || p[1] != '/') continue;
    for (uint32_t distance = 2; distance <= 19; ++distance) {
      char ch = p[distance];
      if (ch == 0) break;
      if (ch == '>') return true;
    }
  }
  return false;
}

void html_from_plain_text(char* buffer) {
  uint32_t length = str_length(buffer);
  uint32_t size = html_buffer_size(length);
  if (size == 0) return;
  char* work = static_cast<char*>(mem_alloc(size));
  if (!work) return;
  // Bound: the style block and the terminator fit in 256 bytes, and no input character gives more
  // than six output bytes ("&nbsp;"; a CR LF pair gives at most four).
  char* out = str_copy(work, StyleBlock);
  for (uint32_t i = 0; i < length;) {
    const char* p = buffer + i;
    if (p[0] == '\r' && p[1] == '\n' && p[2] == '\r' && p[3] == '\n') {
      uint32_t pairs = 0;
      while (buffer[i] == '\r' && buffer[i + 1] == '\n') {
        ++pairs;
        i += 2;
      }
      for (uint32_t k = 1; k < pairs; ++k) out = str_copy(out, "<br>");
      continue;
    }
    if (p[0] == ' ' && i > 0 && p[-1] == ' ') {
      out = str_copy(out, "&nbsp;");
    } else {
      *out++ = p[0];
    }
    ++i;
  }
  *out = 0;
  mem_copy(buffer, work, static_cast<uint32_t>(out - work) + 1);
  mem_free(work);
}

char* plain_text_from_html(const char* text) {
  uint32_t length = str_length(text);
  char* result = static_cast<char*>(mem_alloc(length + 1));
  if (!result) return nullptr;
  bool marked_up = has_closing_tag(text);
  uint32_t out = 0;
  auto ends_with_space = [&]() { return out > 0 && result[out - 1] == ' '; };
  const char* p = text;
  for (;;) {
    if (*p == '<' || *p == 0) {
      // Each break is written in place of a tag at least as long as itself: the output never
      // outgrows the input.
      if (starts_with_ci(p, "</p>")) {
        mem_copy(result + out, "\r\n\r\n", 4);
        out += 4;
      } else if (starts_with_ci(p, "<br>")) {
        mem_copy(result + out, "\r\n", 2);
        out += 2;
      }
      result[out] = 0;
      if (*p == 0) break;
      if (starts_with_ci(p, "<style>")) {
        p += 7;
        while (*p && !starts_with_ci(p, "</style>")) ++p;
        if (*p) p += 8;
      } else {
        while (*p && *p != '>') ++p;
        if (*p) ++p;
      }
      continue;
    }
    char ch = *p;
    if (marked_up && (ch == '\r' || ch == '\n')) {
      if (out > 0 && !ends_with_space()) result[out++] = ' ';
      ++p;
      continue;
    }
    if (marked_up && ch == '&') {
      const char* end = nullptr;
      for (uint32_t distance = 1; distance <= 19 && p[distance]; ++distance) {
        if (p[distance] == ';') {
          end = p + distance;
          break;
        }
      }
      if (end) {
        p = end + 1;
        continue;
      }
    }
    if (!(ch == ' ' && ends_with_space())) result[out++] = ch;
    ++p;
  }
  return result;
}
