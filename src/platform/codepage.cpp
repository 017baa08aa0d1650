#include "platform/codepage.h"

bool ansi_to_wide(const char* src, wchar16* dst, uint32_t capacity) {
  return sys_multibyte_to_wide(SysCpAnsi, src, -1, dst, static_cast<int>(capacity)) != 0;
}

bool wide_to_ansi(const wchar16* src, char* dst, uint32_t capacity) {
  return sys_wide_to_multibyte(SysCpAnsi, src, -1, dst, static_cast<int>(capacity)) != 0;
}

static bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Overlong forms and encoded surrogates decode as they stand: member names written by old tools
// contain them, and refusing them would lose the whole name rather than one character. A byte that
// starts no sequence, a sequence cut short and a value above U+10FFFF each become one U+FFFD, as
// the system's own conversion does without its strict flag: the name is never cut there, so two
// names that differ after a bad byte stay two names.
void utf8_to_wide(const char* src, wchar16* dst, uint32_t capacity) {
  if (capacity == 0) return;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(src);
  uint32_t room = capacity - 1;  // the terminator's unit is set aside first
  wchar16* out = dst;
  for (;;) {
    uint32_t b = *p;
    if (b == 0) break;
    uint32_t code, extra;
    if (b < 0x80) {
      code = b, extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      code = b & 0x1F, extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      code = b & 0x0F, extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      code = b & 0x07, extra = 3;
    } else {
      code = 0xFFFD, extra = 0;  // stray continuation byte or 0xF8..0xFF
    }
    uint32_t i = 1;
    for (; i <= extra; ++i) {
      if (!is_continuation(p[i])) break;  // also stops at the terminator
      code = (code << 6) | (p[i] & 0x3F);
    }
    uint32_t used = i;  // a cut sequence gives up only the bytes it had
    if (i <= extra || code > 0x10FFFF) code = 0xFFFD;
    if (room == 0) break;
    if (code <= 0xFFFF) {
      *out++ = static_cast<wchar16>(code);
      room -= 1;
    } else {
      if (room < 2) break;
      *out++ = static_cast<wchar16>(0xD800 + ((code - 0x10000) >> 10));
      *out++ = static_cast<wchar16>(0xDC00 + (code & 0x3FF));
      room -= 2;
    }
    p += used;
  }
  *out = 0;
}
