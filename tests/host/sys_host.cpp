// The host stand-in of the system seam, written from what the callers expect of Windows:
// ANSI code page 1252 (or 932 when a test switches it on), OEM code page 437, the case rules
// of CharUpperA/CharLowerA for 1252, a case-insensitive comparison that folds with those rules,
// wvsprintfA's 1,024-byte limit, and the module's string table. It never ships.
#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include "host_seam.h"
#include "platform/sys.h"

static uint32_t ansi_code_page = 1252;
static int32_t allocations_left = -1;
static uint32_t last_error;

void host_set_ansi_code_page(uint32_t code_page) { ansi_code_page = code_page; }
uint32_t host_ansi_code_page() { return ansi_code_page; }
void host_fail_allocations_after(int32_t count) { allocations_left = count; }

static bool allocation_allowed() {
  if (allocations_left < 0) return true;
  if (allocations_left == 0) return false;
  --allocations_left;
  return true;
}

void* sys_heap_alloc(uint32_t size) { return allocation_allowed() ? malloc(size ? size : 1) : nullptr; }
void* sys_heap_realloc(void* block, uint32_t size) {
  return allocation_allowed() ? realloc(block, size ? size : 1) : nullptr;
}
void sys_heap_free(void* block) { free(block); }

uint32_t sys_last_error() { return last_error; }
void sys_set_last_error(uint32_t code) { last_error = code; }

// --- Case rules -------------------------------------------------------------------------------
// Code page 1252: ASCII letters, the Latin-1 letters 0xE0..0xFE except the division sign 0xF7, and
// the four letters that Windows places in 0x80..0x9F (S and Z caron, OE ligature, Y diaeresis).
// Letters whose other case lies outside the code page (sharp s, micro sign, f hook) stay as they are.
// Code page 932: ASCII letters only; double-byte characters are left alone.
static uint8_t upper_1252(uint8_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (ansi_code_page != 1252) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
  }
  return c;
}

static uint8_t lower_1252(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (ansi_code_page != 1252) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
  }
  return c;
}

static bool lead_932(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

static void map_string(char* s, uint8_t (*map)(uint8_t)) {
  for (uint8_t* p = reinterpret_cast<uint8_t*>(s); *p; ++p) {
    if (ansi_code_page == 932 && lead_932(*p)) {
      if (!p[1]) break;
      ++p;
      continue;
    }
    *p = map(*p);
  }
}

void sys_str_upper(char* s) { map_string(s, upper_1252); }
void sys_str_lower(char* s) { map_string(s, lower_1252); }
uint8_t sys_char_upper(uint8_t ch) { return upper_1252(ch); }

// Ordering: byte order of the upper-cased strings. Windows orders linguistically (punctuation before
// digits before letters, accented letters beside their base letter); callers of this system only
// test for equality or use the order of plain ASCII letters and digits, where the two agree.
int sys_compare_string(uint32_t flags, const char* a, int alen, const char* b, int blen) {
  if (!a || !b) {
    last_error = 87;  // ERROR_INVALID_PARAMETER
    return 0;
  }
  size_t la = alen < 0 ? strlen(a) : static_cast<size_t>(alen);
  size_t lb = blen < 0 ? strlen(b) : static_cast<size_t>(blen);
  size_t n = la < lb ? la : lb;
  for (size_t i = 0; i < n; ++i) {
    uint8_t ca = static_cast<uint8_t>(a[i]), cb = static_cast<uint8_t>(b[i]);
    if (flags & SysNormIgnoreCase) ca = upper_1252(ca), cb = upper_1252(cb);
    if (ca != cb) return ca < cb ? 1 : 3;
  }
  if (la == lb) return 2;
  return la < lb ? 1 : 3;
}

// --- Code pages ---------------------------------------------------------------------------------
static const char* iconv_name(uint32_t code_page) {
  switch (code_page) {
    case SysCpAnsi: return ansi_code_page == 932 ? "CP932" : "CP1252";
    case SysCpOem: return "CP437";
    case SysCpUtf8: return "UTF-8";
    case 932: return "CP932";
    case 1252: return "CP1252";
    case 437: return "CP437";
  }
  return nullptr;
}

// glibc's CP1252 refuses the five bytes that the code page leaves undefined; Windows maps each to
// the control character of the same value, and so does the stand-in.
static bool undefined_1252(uint8_t b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

static bool is_1252(uint32_t code_page) { return code_page == 1252 || (code_page == SysCpAnsi && ansi_code_page == 1252); }

// Converts one run with iconv; returns 0 or the errno of the failure.
static int convert(const char* from, const char* to, const char* src, size_t src_bytes, char* dst, size_t dst_bytes,
                   size_t* written) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  char* in = const_cast<char*>(src);
  char* out = dst;
  size_t in_left = src_bytes, out_left = dst_bytes;
  size_t r = iconv(cd, &in, &in_left, &out, &out_left);
  int err = r == static_cast<size_t>(-1) ? errno : 0;
  iconv_close(cd);
  *written = dst_bytes - out_left;
  return err;
}

int sys_multibyte_to_wide(uint32_t code_page, const char* src, int src_len, wchar16* dst, int dst_cap) {
  const char* name = iconv_name(code_page);
  if (!name) return last_error = 87, 0;
  size_t len = src_len < 0 ? strlen(src) + 1 : static_cast<size_t>(src_len);
  // Convert into a scratch buffer first: the count is needed even when dst_cap is 0 (a size query).
  size_t scratch_units = len * 2 + 2;
  wchar16* scratch = static_cast<wchar16*>(malloc(scratch_units * sizeof(wchar16)));
  size_t units = 0;
  for (size_t i = 0; i < len;) {
    uint8_t b = static_cast<uint8_t>(src[i]);
    if (is_1252(code_page) && undefined_1252(b)) {
      scratch[units++] = b;
      ++i;
      continue;
    }
    size_t run = 1;
    if (!is_1252(code_page)) run = len - i;  // whole run; 1252 goes byte by byte for the holes
    size_t written = 0;
    int err = convert(name, "UTF-16LE", src + i, run, reinterpret_cast<char*>(scratch + units),
                      (scratch_units - units) * sizeof(wchar16), &written);
    if (err) {
      free(scratch);
      last_error = 1113;  // ERROR_NO_UNICODE_TRANSLATION
      return 0;
    }
    units += written / sizeof(wchar16);
    i += run;
  }
  int result = static_cast<int>(units);
  if (dst_cap > 0) {
    if (units > static_cast<size_t>(dst_cap)) {
      free(scratch);
      last_error = 122;  // ERROR_INSUFFICIENT_BUFFER
      return 0;
    }
    memcpy(dst, scratch, units * sizeof(wchar16));
  }
  free(scratch);
  return result;
}

int sys_wide_to_multibyte(uint32_t code_page, const wchar16* src, int src_len, char* dst, int dst_cap) {
  const char* name = iconv_name(code_page);
  if (!name) return last_error = 87, 0;
  size_t len = 0;
  if (src_len < 0) {
    while (src[len]) ++len;
    ++len;
  } else {
    len = static_cast<size_t>(src_len);
  }
  size_t scratch_bytes = len * 4 + 4;
  char* scratch = static_cast<char*>(malloc(scratch_bytes));
  size_t bytes = 0;
  // One unit (or surrogate pair) at a time, so that a character the code page lacks becomes the
  // default character "?" as it does on Windows instead of failing the whole conversion.
  for (size_t i = 0; i < len;) {
    size_t n = (src[i] >= 0xD800 && src[i] < 0xDC00 && i + 1 < len) ? 2 : 1;
    if (is_1252(code_page) && n == 1 && src[i] < 0x100 && undefined_1252(static_cast<uint8_t>(src[i]))) {
      scratch[bytes++] = static_cast<char>(src[i]);
      ++i;
      continue;
    }
    size_t written = 0;
    int err = convert("UTF-16LE", name, reinterpret_cast<const char*>(src + i), n * sizeof(wchar16), scratch + bytes,
                      scratch_bytes - bytes, &written);
    if (err) {
      scratch[bytes++] = '?';
    } else {
      bytes += written;
    }
    i += n;
  }
  int result = static_cast<int>(bytes);
  if (dst_cap > 0) {
    if (bytes > static_cast<size_t>(dst_cap)) {
      free(scratch);
      last_error = 122;
      return 0;
    }
    memcpy(dst, scratch, bytes);
  }
  free(scratch);
  return result;
}

// OemToCharBuffA / CharToOemBuffA: through UTF-16, byte by byte (both code pages are single-byte
// in the cases the stand-in supports); a character the target lacks becomes "?".
static bool oem_ansi(uint32_t from, uint32_t to, const char* src, char* dst, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    wchar16 w[2];
    char out[4];
    if (sys_multibyte_to_wide(from, src + i, 1, w, 2) != 1) {
      dst[i] = '?';
      continue;
    }
    int m = sys_wide_to_multibyte(to, w, 1, out, 4);
    dst[i] = m == 1 ? out[0] : '?';
  }
  return true;
}

bool sys_oem_to_ansi(const char* src, char* dst, uint32_t n) { return oem_ansi(SysCpOem, SysCpAnsi, src, dst, n); }
bool sys_ansi_to_oem(const char* src, char* dst, uint32_t n) { return oem_ansi(SysCpAnsi, SysCpOem, src, dst, n); }

uint32_t sys_ansi_max_char_size() { return ansi_code_page == 932 ? 2 : 1; }
bool sys_is_lead_byte(uint8_t byte) { return ansi_code_page == 932 && lead_932(byte); }

int sys_format(char* dst, const char* format, va_list args) {
  int n = vsnprintf(dst, 1024, format, args);
  if (n < 0) {
    dst[0] = 0;
    return 0;
  }
  return n > 1023 ? 1023 : n;
}

struct BuiltInMessage {
  uint32_t id;
  const char* text;
};

static const BuiltInMessage built_in_messages[] = {
#define SFX_MESSAGE(id, text) {id, text},
#include "res/messages.def"
#undef SFX_MESSAGE
};

int sys_load_string(uint32_t id, char* dst, int dst_size) {
  if (dst_size <= 0) return 0;
  for (const BuiltInMessage& m : built_in_messages) {
    if (m.id != id) continue;
    size_t len = strlen(m.text);
    if (len > static_cast<size_t>(dst_size - 1)) len = static_cast<size_t>(dst_size - 1);
    memcpy(dst, m.text, len);
    dst[len] = 0;
    return static_cast<int>(len);
  }
  dst[0] = 0;
  return 0;
}

void sys_exit_process(uint32_t code) {
  fflush(nullptr);
  _exit(static_cast<int>(code));
}

// Variable names are matched without regard to case, as on Windows: the exact name first, then
// any variable of the process environment whose name differs only in case.
extern char** environ;

static const char* find_variable(const char* name, size_t len) {
  std::string key(name, len);
  if (const char* v = getenv(key.c_str())) return v;
  for (char** e = environ; *e; ++e) {
    const char* eq = strchr(*e, '=');
    if (eq && static_cast<size_t>(eq - *e) == len && strncasecmp(*e, name, len) == 0) return eq + 1;
  }
  return nullptr;
}

uint32_t sys_expand_environment(const char* src, char* dst, uint32_t size) {
  std::string out;
  for (const char* p = src; *p;) {
    const char* end = *p == '%' ? strchr(p + 1, '%') : nullptr;
    const char* value = end && end > p + 1 ? find_variable(p + 1, static_cast<size_t>(end - p - 1)) : nullptr;
    if (value) {
      out += value;
      p = end + 1;
    } else {
      out += *p++;
    }
  }
  uint32_t needed = static_cast<uint32_t>(out.size() + 1);
  if (dst && size >= needed) memcpy(dst, out.c_str(), needed);
  return needed;
}

uint32_t sys_get_environment(const char* name, char* dst, uint32_t size) {
  const char* value = find_variable(name, strlen(name));
  if (!value) return 0;
  size_t len = strlen(value);
  if (len + 1 > size) return static_cast<uint32_t>(len + 1);  // the size needed, as Windows answers
  memcpy(dst, value, len + 1);
  return static_cast<uint32_t>(len);
}

bool sys_set_environment(const char* name, const char* value) {
  return value ? setenv(name, value, 1) == 0 : unsetenv(name) == 0;
}
