#include "platform/dbcs.h"

#include "platform/str.h"
#include "platform/sys.h"

DbcsTable dbcs_table;

void dbcs_table_fill() {
  dbcs_table.multi_byte = sys_ansi_max_char_size() > 1 ? 1 : 0;
  for (uint32_t b = 0; b < 256; ++b) dbcs_table.lead[b] = sys_is_lead_byte(static_cast<uint8_t>(b)) ? 1 : 0;
}

static bool is_lead(char ch) { return dbcs_table.lead[static_cast<uint8_t>(ch)] != 0; }

// A lead byte directly before the terminator advances by one only, onto the terminator, so a
// walk by characters never steps past the end of a cut string.
const char* dbcs_next_char(const char* p) {
  if (dbcs_table.multi_byte && is_lead(*p) && p[1]) return p + 2;
  return p + 1;
}

// A lead byte followed by the terminator ends the walk there: the pair is never read past it.
char* dbcs_find_char(const char* s, char ch) {
  if (!dbcs_table.multi_byte) return str_find_char(s, ch);
  while (*s) {
    if (is_lead(*s)) {
      if (!s[1]) break;
      s += 2;
      continue;
    }
    if (*s == ch) return const_cast<char*>(s);
    ++s;
  }
  return nullptr;
}

char* dbcs_find_last_char(const char* s, char ch) {
  if (!dbcs_table.multi_byte) return str_find_last_char(s, ch);
  const char* found = nullptr;
  while (*s) {
    if (is_lead(*s)) {
      if (!s[1]) break;
      s += 2;
      continue;
    }
    if (*s == ch) found = s;
    ++s;
  }
  return const_cast<char*>(found);
}
