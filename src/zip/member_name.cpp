#include "zip/member_name.h"

#include "platform/codepage.h"
#include "platform/dbcs.h"
#include "platform/mem.h"
#include "platform/str.h"

void colons_after_drive(char* name) {
  if (str_length(name) < 3) return;
  for (char* p = name + 2; *p; p = const_cast<char*>(dbcs_next_char(p))) {
    if (*p == ':') *p = '_';
  }
}

// The superscript digits that Windows also takes as the port number of a device (COM¹, LPT³):
// U+00B9, U+00B2, U+00B3, which are these bytes in code page 1252.
static bool is_superscript_digit(uint32_t ch) { return ch == 0xB9 || ch == 0xB2 || ch == 0xB3; }

// An ASCII shadow of a UTF-16 name: other units as a neutral letter (the superscript digits as
// their 1252 bytes), one byte per unit, so that the 8-bit rules can judge it and what they drop
// is a count of units.
static void ascii_shadow(const wchar16* name, char* shadow, uint32_t* length) {
  uint32_t n = 0;
  for (; name[n] && n < MemberNameCapacity - 1; ++n) {
    uint32_t u = name[n];
    shadow[n] = u < 0x80 || is_superscript_digit(u) ? static_cast<char>(u) : 'x';
  }
  shadow[n] = 0;
  *length = n;
}

// Drops every component that is exactly "." (the system reads "a\.\b" as "a\b" and "." as the
// folder itself). Separators are "\" and "/"; `Unit` walks by characters for 8-bit names.
static bool is_sep(uint32_t u) { return u == '\\' || u == '/'; }

template <typename Unit, typename Next>
static void drop_dot_components(Unit* name, Next next) {
  Unit* out = name;
  const Unit* p = name;
  while (*p) {
    const Unit* start = p;
    while (*p && !is_sep(static_cast<uint32_t>(*p))) p = next(p);
    bool dot = p - start == 1 && *start == '.';
    if (!dot) {
      if (out != name) *out++ = '\\';
      while (start < p) *out++ = *start++;
    }
    if (*p) ++p;
  }
  *out = 0;
}

static const char* next_char(const char* p) { return dbcs_next_char(p); }
static const wchar16* next_unit(const wchar16* p) { return p + 1; }

void make_wide_name_safe(wchar16* name) {
  char shadow[MemberNameCapacity];
  uint32_t n;
  ascii_shadow(name, shadow, &n);
  name[n] = 0;
  const char* kept = strip_unsafe_path(shadow, nullptr);
  uint32_t drop = static_cast<uint32_t>(kept - shadow);
  if (drop) mem_move(name, name + drop, (n - drop + 1) * sizeof(wchar16));
  for (uint32_t i = 2; name[i - 1] && name[i]; ++i) {
    if (name[i] == ':') name[i] = '_';
  }
  if (name[0] && name[1] == ':') {
    // A drive prefix cannot survive the rule above; this keeps the invariant explicit.
    name[1] = '_';
  }
  drop_dot_components(name, next_unit);
}

// The 8-bit form of a name that came from a UTF-16 conversion: a best-fit conversion may turn
// other characters into separators, dots or colons, so the rules run again on the result.
static void make_name_safe(char* name) {
  strip_unsafe_path(name, name);
  colons_after_drive(name);
  drop_dot_components(name, next_char);
}

bool settle_member_names(const char* stored, bool utf8, char* name, wchar16* wide, char* display) {
  str_copy_safe(name, stored, MemberNameCapacity);
  bool folder = false;
  char* last = last_char(name);
  if (*last == '\\') {
    *last = 0;
    folder = true;
  }
  strip_unsafe_path(name, name);
  bool named = name[0] != 0;
  drop_dot_components(name, next_char);
  str_copy(display, name);
  wide[0] = 0;
  if (utf8) {
    utf8_to_wide(name, wide, MemberNameCapacity);
    wide[MemberNameCapacity - 1] = 0;
    make_wide_name_safe(wide);
    if (!wide_to_ansi(wide, display, MemberNameCapacity)) display[0] = 0;
    display[MemberNameCapacity - 1] = 0;
    make_name_safe(display);
    // Files are addressed by the wide name and, where that is not used, by its ANSI form.
    str_copy(name, display);
    if (!wide[0]) name[0] = 0;
  }
  // A name of "." components only ("." or "./") names the destination itself: a folder that
  // exists, so nothing is done for it.
  if (named && !name[0]) folder = true;
  return folder;
}

bool settle_renamed_name(char* buffer) {
  buffer[MemberNameCapacity - 1] = 0;
  uint32_t length = str_length(buffer);
  if (length && buffer[length - 1] == '\n') buffer[length - 1] = 0;
  slashes_to_backslashes(buffer, nullptr, MemberNameCapacity);
  make_name_safe(buffer);
  return buffer[0] != 0;
}

static char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

static bool same_word(const char* start, const char* upper_word, uint32_t len) {
  for (uint32_t i = 0; i < len; ++i)
    if (ascii_upper(start[i]) != upper_word[i]) return false;
  return true;
}

// A component naming a DOS device (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, the ports also
// with a superscript digit, CONIN$, CONOUT$), also with an extension or trailing spaces: Windows
// opens the device itself in any folder, so "dir\con.txt" would write to the console or a port
// instead of into the destination.
static bool is_device_name(const char* start, uint32_t len) {
  uint32_t base = 0;
  while (base < len && start[base] != '.') ++base;
  while (base > 0 && start[base - 1] == ' ') --base;
  switch (base) {
    case 3:
      return same_word(start, "CON", 3) || same_word(start, "PRN", 3) || same_word(start, "AUX", 3) ||
             same_word(start, "NUL", 3);
    case 4: {
      uint8_t digit = static_cast<uint8_t>(start[3]);
      bool port = same_word(start, "COM", 3) || same_word(start, "LPT", 3);
      return port && ((digit >= '1' && digit <= '9') || is_superscript_digit(digit));
    }
    case 6: return same_word(start, "CONIN$", 6);
    case 7: return same_word(start, "CONOUT$", 7);
  }
  return false;
}

static bool escapes(const char* name) {
  if (is_path_separator(static_cast<uint8_t>(name[0]))) return true;
  // A colon left anywhere (the rules leave none from the third character on, and drop a drive)
  // would name a drive or an alternate stream, even of the destination folder itself (":name").
  // A plain byte search: no double-byte code page has ":" as a trail byte, so a lead byte before
  // it does not hide it from the system.
  if (str_find_char(name, ':')) return true;
  // Control characters: the system refuses them in names, and shown in the log they could forge
  // lines of their own. Bytes below 0x20 are never trail bytes either.
  for (const uint8_t* b = reinterpret_cast<const uint8_t*>(name); *b; ++b)
    if (*b < 0x20) return true;
  // A lead byte before a byte that no double-byte code page takes as a trail byte (all are at
  // 0x40 or above): the rules walked over it as one character, the system may not, and would then
  // see a separator or a dot there.
  if (dbcs_table.multi_byte) {
    for (const uint8_t* b = reinterpret_cast<const uint8_t*>(name); b[0] && b[1]; ++b) {
      if (!dbcs_table.lead[b[0]]) continue;
      if (b[1] < 0x40) return true;
      ++b;  // the trail byte
    }
  }
  const char* p = name;
  while (*p) {
    const char* start = p;
    while (*p && !is_path_separator(static_cast<uint8_t>(*p))) p = dbcs_next_char(p);
    uint32_t len = static_cast<uint32_t>(p - start);
    // "..", and what the system may trim to it ("...", ".. ", " . .", ...): a component of dots
    // and spaces only, with two dots or more.
    uint32_t dots = 0, plain = 0;
    for (uint32_t i = 0; i < len; ++i) {
      if (start[i] == '.') ++dots;
      else if (start[i] != ' ') ++plain;
    }
    if (dots >= 2 && plain == 0) return true;
    if (is_device_name(start, len)) return true;
    if (*p) ++p;
  }
  return false;
}

bool member_name_escapes(const char* name, const wchar16* wide) {
  if (name[0] && escapes(name)) return true;
  if (!wide || !wide[0]) return false;
  char shadow[MemberNameCapacity];
  uint32_t n;
  ascii_shadow(wide, shadow, &n);
  return escapes(shadow);
}
