// Conversions between the ANSI code page, UTF-8 member names and UTF-16.
#pragma once

#include <stdint.h>

#include "platform/sys.h"

// System conversions, terminator included; capacities in units (bytes for wide_to_ansi).
bool ansi_to_wide(const char* src, wchar16* dst, uint32_t capacity);
bool wide_to_ansi(const wchar16* src, char* dst, uint32_t capacity);

// Our own UTF-8 decoder for member names. Never fails: it stops at the first malformed sequence or
// when the capacity (units, terminator included) runs out, and always terminates the output.
void utf8_to_wide(const char* src, wchar16* dst, uint32_t capacity);
