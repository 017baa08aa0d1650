// Member names from arbitrary bytes through every rule the engine applies before a file call
// (read-time OEM conversion and "/" to "\", the walk's folder suffix and colon rule, the batch-time
// rules with the UTF-8 conversion, or the rename answer), then the last guard. A name that passes
// the guard must stay inside the destination as Windows would read it: judged here by a checker of
// its own that knows nothing of the rules.
//
// Input: one byte of switches, then the name. Switches: bit 0 the UTF-8 flag, bit 1 an OEM name,
// bit 2 the Shift-JIS ANSI code page, bit 3 the name is a rename answer, bit 4 the folder attribute.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_seam.h"
#include "platform/codepage.h"
#include "platform/dbcs.h"
#include "platform/path.h"
#include "platform/str.h"
#include "zip/member_name.h"

namespace {

[[noreturn]] void fail(const char* what, const char* form) {
  fprintf(stderr, "member_name_fuzz: %s (%s name)\n", what, form);
  abort();
}

bool is_sep(uint32_t u) { return u == '\\' || u == '/'; }
uint32_t upper(uint32_t u) { return u >= 'a' && u <= 'z' ? u - 0x20 : u; }

// A component that Windows opens as a device wherever it stands: the base name (up to the first
// dot, trailing spaces dropped) is CON, PRN, AUX, NUL, CONIN$, CONOUT$, or COM or LPT with a digit
// 1..9 or a superscript 1, 2, 3.
bool is_device(const uint32_t* c, uint32_t len) {
  uint32_t base = 0;
  while (base < len && c[base] != '.') ++base;
  while (base && c[base - 1] == ' ') --base;
  auto is = [&](const char* word) {
    uint32_t n = static_cast<uint32_t>(strlen(word));
    if (n != base) return false;
    for (uint32_t i = 0; i < n; ++i)
      if (upper(c[i]) != static_cast<uint8_t>(word[i])) return false;
    return true;
  };
  if (is("CON") || is("PRN") || is("AUX") || is("NUL") || is("CONIN$") || is("CONOUT$")) return true;
  if (base != 4) return false;
  uint32_t d = c[3];
  bool digit = (d >= '1' && d <= '9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
  auto port = [&](const char* word) {
    for (uint32_t i = 0; i < 3; ++i)
      if (upper(c[i]) != static_cast<uint8_t>(word[i])) return false;
    return true;
  };
  return digit && (port("COM") || port("LPT"));
}

// Units of a relative path stay inside the folder it is relative to: no root, no drive or stream
// colon, no control character, no component that climbs above the start (Windows drops trailing dots and spaces, so a
// component of only dots and spaces with two dots or more is taken as ".."), no device.
void check_inside(const uint32_t* u, uint32_t n, const char* form) {
  if (n == 0) return;
  if (is_sep(u[0])) fail("rooted path", form);
  for (uint32_t i = 0; i < n; ++i) {
    if (u[i] == ':') fail("drive or stream colon", form);
    if (u[i] < 0x20) fail("control character", form);
  }
  int32_t depth = 0;
  for (uint32_t i = 0; i <= n;) {
    uint32_t start = i;
    while (i < n && !is_sep(u[i])) ++i;
    uint32_t len = i - start, dots = 0;
    bool only_dots = true;
    for (uint32_t k = start; k < i; ++k) {
      if (u[k] == '.') ++dots;
      else if (u[k] != ' ') only_dots = false;
    }
    if (len && only_dots && dots >= 2) {
      if (--depth < 0) fail("climbs above the destination", form);
    } else if (len && !only_dots) {
      if (is_device(u + start, len)) fail("device name", form);
      ++depth;
    }
    ++i;
  }
}

void check_wide(const wchar16* w, const char* form) {
  static uint32_t units[MemberNameCapacity];
  uint32_t n = 0;
  while (w[n]) {
    if (n == MemberNameCapacity - 1) fail("not terminated", form);
    units[n] = w[n];
    ++n;
  }
  check_inside(units, n, form);
}

// The 8-bit name as the system reads it: through the ANSI code page. Where the host's conversion
// refuses a character that the code page leaves undefined, the units are what Windows makes of it:
// a lead byte of a double-byte code page takes the next byte from 0x40 up as its trail and the pair
// becomes one default character (U+30FB in code page 932), never a separator; other bytes stand
// for themselves in 1252, while in 932 a single byte from 0x80 up is a katakana or undefined, never
// the superscript digit of a port name.
void check_ansi(const char* name) {
  if (strnlen(name, MemberNameCapacity) == MemberNameCapacity) fail("not terminated", "8-bit");
  wchar16 wide[MemberNameCapacity];
  if (ansi_to_wide(name, wide, MemberNameCapacity)) {
    check_wide(wide, "8-bit");
    return;
  }
  const uint32_t DefaultChar = 0x30FB;
  static uint32_t units[MemberNameCapacity];
  uint32_t n = 0;
  for (const uint8_t* b = reinterpret_cast<const uint8_t*>(name); *b; ++b) {
    if (dbcs_table.multi_byte && dbcs_table.lead[*b] && b[1] >= 0x40) {
      units[n++] = DefaultChar;
      ++b;
    } else {
      units[n++] = dbcs_table.multi_byte && *b >= 0x80 ? DefaultChar : *b;
    }
  }
  check_inside(units, n, "8-bit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t switches = data[0];
  bool utf8 = switches & 1, oem = switches & 2, shift_jis = switches & 4, rename = switches & 8;
  host_set_ansi_code_page(shift_jis ? 932 : 1252);
  dbcs_table_fill();
  char name[MemberNameCapacity];
  size_t n = size - 1 < MemberNameCapacity - 1 ? size - 1 : MemberNameCapacity - 1;
  memcpy(name, data + 1, n);
  name[n] = 0;
  if (rename) {
    if (settle_renamed_name(name) && !member_name_escapes(name, nullptr)) check_ansi(name);
  } else {
    if (!utf8 && oem) sys_oem_to_ansi(name, name, str_length(name));
    slashes_to_backslashes(name, nullptr, MemberNameCapacity);
    uint32_t length = str_length(name);
    if ((switches & 16) && length < MemberNameCapacity - 1 && (length == 0 || *last_char(name) != '\\')) {
      name[length] = '\\';
      name[length + 1] = 0;
    }
    colons_after_drive(name);
    char out[MemberNameCapacity];
    wchar16 wide[MemberNameCapacity];
    char display[MemberNameCapacity];
    settle_member_names(name, utf8, out, wide, display);
    if (strnlen(display, MemberNameCapacity) == MemberNameCapacity) fail("not terminated", "display");
    if (!member_name_escapes(out, wide)) {
      check_ansi(out);
      check_wide(wide, "UTF-16");
    }
  }
  host_set_ansi_code_page(1252);
  dbcs_table_fill();
  return 0;
}
