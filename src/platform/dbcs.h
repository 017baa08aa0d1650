// Lead bytes of the ANSI code page, so that scans for "\" or "." never stop on the trail byte of a
// double-byte character (Shift-JIS trail bytes include 0x5C).
#pragma once

#include <stdint.h>

struct DbcsTable {
  uint8_t lead[256];  // 1 where the byte value is a lead byte of the ANSI code page
  uint8_t multi_byte;  // 1 when the code page's longest character has more than one byte
};

extern DbcsTable dbcs_table;

void dbcs_table_fill();  // from the system's code-page information

// With multi_byte 0 these are the plain byte scans.
const char* dbcs_next_char(const char* p);
char* dbcs_find_char(const char* s, char ch);
char* dbcs_find_last_char(const char* s, char ch);
