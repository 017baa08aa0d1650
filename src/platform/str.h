// 8-bit string primitives (ANSI code page unless a caller says OEM). Plain byte loops; the
// comparisons that ignore case go to the system's locale services.
#pragma once

#include <stdint.h>

uint32_t str_length(const char* s);
char* str_copy(char* dst, const char* src);                 // returns the terminator written
char* str_copy_n(char* dst, const char* src, uint32_t n);   // returns the byte after the last written
char* str_copy_safe(char* dst, const char* src, uint32_t n);  // always terminated inside n bytes (n > 0)
char* str_append(char* dst, const char* src);
char* str_find_char(const char* s, char ch);
char* str_find_last_char(const char* s, char ch);
char* str_find_any(const char* s, const char* set);
int str_equal(const char* a, const char* b);                 // 0 equal, -1 otherwise
int str_equal_n(const char* a, const char* b, uint32_t n);   // 0 equal, -1 otherwise
int str_compare_ci(const char* a, const char* b);            // -1, 0, 1; -2 when the call fails
int str_compare_ci_n(const char* a, const char* b, uint32_t n);
int str_format(char* dst, const char* format, ...);          // at most 1,024 bytes with terminator
bool is_digit(uint32_t ch);
uint32_t str_to_uint(const char* s);                          // wraps, no sign, no blanks
uint32_t u64_to_decimal(uint64_t value, char* dst);           // digits written (dst needs 21 bytes)
const char* str_or_empty(const char* s);
char* str_lower(char* s);
char* str_upper(char* s);
bool is_plain_ascii(const char* s);                           // every byte in 0x20..0x7F

enum : uint32_t { FormatLimit = 1024 };
