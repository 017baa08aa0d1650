// UTF-16 string primitives.
#pragma once

#include <stdint.h>

#include "platform/sys.h"

uint32_t wstr_length(const wchar16* s);
wchar16* wstr_copy(wchar16* dst, const wchar16* src);                // returns the terminator written
wchar16* wstr_copy_n(wchar16* dst, const wchar16* src, uint32_t n);  // returns the unit after the last written
wchar16* wstr_find_char(const wchar16* s, wchar16 ch);
wchar16* wstr_find_any(const wchar16* s, const wchar16* set);
bool is_plain_ascii_w(const wchar16* s);
