/*
 * Length, copy, search and character-range helpers over zero-terminated UTF-16 strings, working
 * unit by unit.
 */
#include "platform/wstr.h"

uint32_t wstr_length(const wchar16* s) {
  const wchar16* p = s;
  while (*p) ++p;
  return static_cast<uint32_t>(p - s);
}

wchar16* wstr_copy(wchar16* dst, const wchar16* src) {
  while ((*dst = *src++) != 0) ++dst;
  return dst;
}

// Stops after the terminator or after n units, without padding: "abc" with n = 3 is left
// unterminated, with n = 4 it is terminated.
wchar16* wstr_copy_n(wchar16* dst, const wchar16* src, uint32_t n) {
  while (n) {
    --n;
    if ((*dst++ = *src++) == 0) break;
  }
  return dst;
}

wchar16* wstr_find_char(const wchar16* s, wchar16 ch) {
  for (; *s; ++s)
    if (*s == ch) return const_cast<wchar16*>(s);
  return nullptr;
}

wchar16* wstr_find_any(const wchar16* s, const wchar16* set) {
  for (; *s; ++s)
    if (wstr_find_char(set, *s)) return const_cast<wchar16*>(s);
  return nullptr;
}

// An empty string passes; control characters below 0x20 do not.
bool is_plain_ascii_w(const wchar16* s) {
  for (; *s; ++s)
    if (*s < 0x20 || *s > 0x7F) return false;
  return true;
}
