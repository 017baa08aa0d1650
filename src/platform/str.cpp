/*
 * Measures, copies, searches, compares and converts zero-terminated byte strings in buffers that
 * the caller owns; nothing here allocates. Several functions build on str_length, str_copy and
 * str_find_char, and the comparisons that ignore case pass through compare_ci to the system's
 * locale services. The exact comparisons report only equal or not, so their result cannot order
 * strings.
 */
#include "platform/str.h"

#include "platform/sys.h"

uint32_t str_length(const char* s) {
  const char* p = s;
  while (*p) ++p;
  return static_cast<uint32_t>(p - s);
}

char* str_copy(char* dst, const char* src) {
  while ((*dst = *src++) != 0) ++dst;
  return dst;
}

// Stops after n bytes or after copying the terminator. When src has n or more characters no
// terminator is written, which is why str_copy_safe adds its own.
char* str_copy_n(char* dst, const char* src, uint32_t n) {
  while (n) {
    --n;
    if ((*dst++ = *src++) == 0) break;
  }
  return dst;
}

char* str_copy_safe(char* dst, const char* src, uint32_t n) {
  if (n == 0) return dst;
  // With n = 4 and "abcdef", three bytes are copied and byte 3 becomes 0, which leaves "abc".
  str_copy_n(dst, src, n - 1);
  dst[n - 1] = 0;
  return dst;
}

char* str_append(char* dst, const char* src) {
  str_copy(dst + str_length(dst), src);
  return dst;
}

// The loop ends at the terminator before comparing it, so a search for 0 gives null.
char* str_find_char(const char* s, char ch) {
  for (; *s; ++s)
    if (*s == ch) return const_cast<char*>(s);
  return nullptr;
}

char* str_find_last_char(const char* s, char ch) {
  const char* p = s + str_length(s);
  while (p != s) {
    --p;
    if (*p == ch) return const_cast<char*>(p);
  }
  return nullptr;
}

char* str_find_any(const char* s, const char* set) {
  for (; *s; ++s)
    if (str_find_char(set, *s)) return const_cast<char*>(s);
  return nullptr;
}

int str_equal(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return -1;
    if (*a == 0) return 0;
  }
}

int str_equal_n(const char* a, const char* b, uint32_t n) {
  for (; n; --n, ++a, ++b) {
    if (*a != *b) return -1;
    if (*a == 0) return 0;
  }
  return 0;
}

// The flag word ignore-case | string-sort (0x1001) in the user's default locale; the system answers
// 1, 2 or 3, which minus 2 gives -1, 0, 1. A failed call answers 0, which gives -2: unequal.
static int compare_ci(const char* a, int alen, const char* b, int blen) {
  return sys_compare_string(SysNormIgnoreCase | SysSortStringSort, a, alen, b, blen) - 2;
}

int str_compare_ci(const char* a, const char* b) { return compare_ci(a, -1, b, -1); }

// Both strings are cut at n characters or at their terminator, whichever comes first, so nothing
// past a terminator is read and a string shorter than n compares unequal to a longer one.
static int bounded_length(const char* s, uint32_t n) {
  uint32_t len = 0;
  while (len < n && s[len]) ++len;
  return static_cast<int>(len);
}

int str_compare_ci_n(const char* a, const char* b, uint32_t n) {
  return compare_ci(a, bounded_length(a, n), b, bounded_length(b, n));
}

int str_format(char* dst, const char* format, ...) {
  va_list args;
  va_start(args, format);
  sys_format(dst, format, args);
  va_end(args);
  // The length is measured in dst, so the result does not depend on what sys_format returns.
  return static_cast<int>(str_length(dst));
}

bool is_digit(uint32_t ch) { return ch >= '0' && ch <= '9'; }

uint32_t str_to_uint(const char* s) {
  uint32_t value = 0;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(s); is_digit(*p); ++p)
    value = value * 10 + (*p - '0');
  return value;
}

uint32_t u64_to_decimal(uint64_t value, char* dst) {
  char scratch[20];  // 2^64 - 1 has 20 digits
  uint32_t count = 0;
  // Digits come out lowest first and are reversed below: 305 fills scratch with 5, 0, 3. Testing
  // at the end lets 0 yield one digit.
  do {
    scratch[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  for (uint32_t i = 0; i < count; ++i) dst[i] = scratch[count - 1 - i];
  dst[count] = 0;
  return count;
}

const char* str_or_empty(const char* s) { return s ? s : ""; }

char* str_lower(char* s) {
  sys_str_lower(s);
  return s;
}

char* str_upper(char* s) {
  sys_str_upper(s);
  return s;
}

bool is_plain_ascii(const char* s) {
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(s); *p; ++p)
    if (*p < 0x20 || *p > 0x7F) return false;
  return true;
}
