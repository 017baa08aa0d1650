/*
 * Uppercases an OEM character by converting it to ANSI, uppercasing it there and converting the
 * result back.
 */
#include "platform/chars.h"

#include "platform/sys.h"

uint8_t oem_toupper(uint8_t ch) {
  char c = static_cast<char>(ch);
  sys_oem_to_ansi(&c, &c, 1);
  c = static_cast<char>(sys_char_upper(static_cast<uint8_t>(c)));
  sys_ansi_to_oem(&c, &c, 1);
  return static_cast<uint8_t>(c);
}

uint8_t oem_toupper_fixed_i(uint8_t ch) { return ch == 'i' ? 'I' : oem_toupper(ch); }
