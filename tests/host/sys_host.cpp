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

#include <map>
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
  // Descriptors are kept per pair of names (the names are string literals of iconv_name): opening
  // one loads the conversion tables, which made every name conversion of a long walk cost several
  // system calls.
  struct Pair {
    const char* from;
    const char* to;
    iconv_t cd;
  };
  static Pair pairs[16];
  static uint32_t pair_count;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  bool cached = false;
  for (uint32_t i = 0; i < pair_count && !cached; ++i)
    if (pairs[i].from == from && pairs[i].to == to) cd = pairs[i].cd, cached = true;
  if (!cached) {
    cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    if (pair_count < 16) pairs[pair_count++] = {from, to, cd}, cached = true;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
  char* in = const_cast<char*>(src);
  char* out = dst;
  size_t in_left = src_bytes, out_left = dst_bytes;
  size_t r = iconv(cd, &in, &in_left, &out, &out_left);
  int err = r == static_cast<size_t>(-1) ? errno : 0;
  if (!cached) iconv_close(cd);
  *written = dst_bytes - out_left;
  return err;
}

// Code page 1252 is one unit per byte: a table made once from iconv (and the five holes) serves
// every later conversion, which the engine makes for each name it touches.
static const wchar16* table_1252() {
  static wchar16 table[256];
  static bool made;
  if (!made) {
    for (uint32_t b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      wchar16 out = static_cast<wchar16>(b);
      size_t written = 0;
      if (!undefined_1252(static_cast<uint8_t>(b)) &&
          convert("CP1252", "UTF-16LE", &in, 1, reinterpret_cast<char*>(&out), sizeof out, &written) != 0)
        out = static_cast<wchar16>(b);
      table[b] = out;
    }
    made = true;
  }
  return table;
}

int sys_multibyte_to_wide(uint32_t code_page, const char* src, int src_len, wchar16* dst, int dst_cap) {
  const char* name = iconv_name(code_page);
  if (!name) return last_error = 87, 0;
  size_t len = src_len < 0 ? strlen(src) + 1 : static_cast<size_t>(src_len);
  if (is_1252(code_page)) {
    if (dst_cap > 0 && len > static_cast<size_t>(dst_cap)) return last_error = 122, 0;  // ERROR_INSUFFICIENT_BUFFER
    const wchar16* table = table_1252();
    if (dst_cap > 0)
      for (size_t i = 0; i < len; ++i) dst[i] = table[static_cast<uint8_t>(src[i])];
    return static_cast<int>(len);
  }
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
  if (is_1252(code_page)) {
    // The table read backwards; a unit it lacks, and a surrogate pair, become "?".
    // Indexed by unit: the byte plus one, 0 where the code page has no byte for it.
    static uint16_t* back;
    if (!back) {
      back = new uint16_t[0x10000]();
      const wchar16* table = table_1252();
      for (uint32_t b = 0; b < 256; ++b) back[table[b]] = static_cast<uint16_t>(b + 1);
    }
    std::string out;
    out.reserve(len);
    for (size_t i = 0; i < len; ++i) {
      bool pair = src[i] >= 0xD800 && src[i] < 0xDC00 && i + 1 < len;
      uint16_t byte = back[src[i]];
      out += pair || byte == 0 ? '?' : static_cast<char>(byte - 1);
      if (pair) ++i;
    }
    if (dst_cap > 0) {
      if (out.size() > static_cast<size_t>(dst_cap)) return last_error = 122, 0;
      memcpy(dst, out.data(), out.size());
    }
    return static_cast<int>(out.size());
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
// in the cases the stand-in supports); a character the target lacks becomes "?". The engine
// converts every name it reads, so each direction's 256 answers are kept, for the ANSI code page
// they were made with (the OEM one is fixed).
static bool oem_ansi(uint32_t from, uint32_t to, const char* src, char* dst, uint32_t n) {
  struct ByteMap {
    uint32_t ansi_code_page;  // 0: not made yet
    char to[256];
  };
  static ByteMap maps[2];
  ByteMap& map = maps[from == SysCpOem ? 0 : 1];
  if (map.ansi_code_page != ansi_code_page) {
    for (uint32_t b = 0; b < 256; ++b) {
      char byte = static_cast<char>(b);
      wchar16 w[2];
      char out[4];
      bool one = sys_multibyte_to_wide(from, &byte, 1, w, 2) == 1 && sys_wide_to_multibyte(to, w, 1, out, 4) == 1;
      map.to[b] = one ? out[0] : '?';
    }
    map.ansi_code_page = ansi_code_page;
  }
  for (uint32_t i = 0; i < n; ++i) dst[i] = map.to[static_cast<uint8_t>(src[i])];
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

// --- File layer: files, folders, attributes, times, directory search, version -------------------
// Written from what the file layer expects of Windows:
// - Paths map onto the host file system as host_seam.h describes; names travel in UTF-8.
// - Attributes: read-only of a file lives on its permission bits (all write bits off); hidden,
//   system and archive, and read-only of a folder, live in a table of this process keyed by the
//   file's identity, so they hold while the process runs. A new file has archive set; a value
//   without any bit reads as FILE_ATTRIBUTE_NORMAL (0x80), as on Windows. The stand-in itself
//   refuses what Windows refuses, also when the tests run with rights that would let the host
//   write anyway: writing to, deleting or truncating a read-only file, CREATE_ALWAYS over a hidden
//   or system file, deleting a file that is open, opening a folder without backup semantics, and
//   opening a file against the sharing modes of the handles already open on it.
// - Searches match "*" and "?" in the Windows way without regard to case (ASCII and Latin-1
//   letters), and list the folder sorted by name, "." and ".." included.
// - Local time is UTC plus the host time zone's offset now (TZ is read on every call), daylight
//   saving included as it is in force at the moment of the call.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

typedef std::pair<uint64_t, uint64_t> FileId;  // device, inode

struct HostFile {
  int fd;
  bool can_read, can_write, is_folder;
  FileId id;
  uint32_t share;  // SysShareRead | SysShareWrite granted to other handles
};

struct HostFoundEntry {
  std::u16string name;
  uint32_t attributes;
  uint64_t size, mtime, atime, ctime;
};

struct HostSearch {
  std::vector<HostFoundEntry> entries;
  size_t next;
};

std::map<char, std::string>& drive_roots() {
  static std::map<char, std::string> roots = {{'Z', ""}};
  return roots;
}

std::set<HostFile*>& open_files() {
  static std::set<HostFile*> files;
  return files;
}

std::set<HostSearch*>& open_searches() {
  static std::set<HostSearch*> searches;
  return searches;
}

// Attribute bits other than a file's read-only one, by file identity.
std::map<FileId, uint32_t>& stored_attributes() {
  static std::map<FileId, uint32_t> table;
  return table;
}

const uint64_t unix_epoch_file_time = 116444736000000000ull;  // 1970-01-01 in FILETIME units
const uint32_t attr_read_only = 0x1, attr_hidden = 0x2, attr_system = 0x4, attr_directory = 0x10,
               attr_archive = 0x20, attr_normal = 0x80;
const uint32_t kept_bits = attr_hidden | attr_system | attr_archive;

FileId id_of(const struct stat& st) { return FileId(st.st_dev, st.st_ino); }

std::string utf16_to_utf8(const wchar16* w) {
  std::string out;
  for (size_t i = 0; w[i]; ++i) {
    uint32_t c = w[i];
    if (c >= 0xD800 && c < 0xDC00 && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {  // a lone surrogate is kept in the same three-byte form
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Host names that are not UTF-8 show their bad bytes as U+FFFD.
std::u16string utf8_to_utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    uint32_t c, extra;
    if (b < 0x80) c = b, extra = 0;
    else if ((b & 0xE0) == 0xC0) c = b & 0x1F, extra = 1;
    else if ((b & 0xF0) == 0xE0) c = b & 0x0F, extra = 2;
    else if ((b & 0xF8) == 0xF0) c = b & 0x07, extra = 3;
    else c = 0xFFFD, extra = 0;
    size_t j = 1;
    for (; j <= extra && i + j < s.size() && (static_cast<uint8_t>(s[i + j]) & 0xC0) == 0x80; ++j)
      c = (c << 6) | (static_cast<uint8_t>(s[i + j]) & 0x3F);
    if (j <= extra) c = 0xFFFD, j = 1;
    i += j;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

bool ansi_to_utf8(const char* name, std::string* out) {
  if (!name) return false;
  int units = sys_multibyte_to_wide(SysCpAnsi, name, -1, nullptr, 0);
  if (units <= 0) return false;
  std::vector<wchar16> wide(static_cast<size_t>(units) + 1);
  sys_multibyte_to_wide(SysCpAnsi, name, -1, wide.data(), units);
  *out = utf16_to_utf8(wide.data());
  return true;
}

bool is_sep(char c) { return c == '/' || c == '\\'; }

const uint32_t error_invalid_name = 123;  // ERROR_INVALID_NAME

// A path as Windows reads it (UTF-8): "\" and "/" separate, "." and ".." are resolved (".." stays
// only at the front of a relative path), a component loses one trailing dot and the last one all
// its trailing dots and spaces; a component with a control character, one of <>"| or a colon
// past the drive is refused (ERROR_INVALID_NAME), and so is "*" or "?" except in the last
// component of a search pattern, which is kept as it stands.
struct WindowsPath {
  enum Kind { Relative, Rooted, Drive } kind;
  char drive;
  std::vector<std::string> parts;
};

bool parse_windows_path(const std::string& path, bool pattern, WindowsPath* out) {
  out->kind = WindowsPath::Relative;
  out->drive = 0;
  out->parts.clear();
  if (path.empty()) return last_error = SysErrorPathNotFound, false;
  size_t i = 0;
  if (path.size() >= 2 && path[1] == ':' && isalpha(static_cast<unsigned char>(path[0]))) {
    out->kind = WindowsPath::Drive;
    out->drive = static_cast<char>(toupper(static_cast<unsigned char>(path[0])));
    i = 2;
  } else if (is_sep(path[0])) {
    out->kind = WindowsPath::Rooted;
  }
  std::vector<std::string> raw;
  std::string part;
  for (; i <= path.size(); ++i) {
    if (i == path.size() || is_sep(path[i])) {
      if (!part.empty()) raw.push_back(part);
      part.clear();
    } else {
      part += path[i];
    }
  }
  for (size_t k = 0; k < raw.size(); ++k) {
    std::string c = raw[k];
    bool last = k + 1 == raw.size();
    if (c == ".") continue;
    if (c == "..") {
      if (!out->parts.empty() && out->parts.back() != "..") out->parts.pop_back();
      else if (out->kind == WindowsPath::Relative) out->parts.push_back("..");
      continue;
    }
    if (!(pattern && last)) {
      if (last) {
        while (!c.empty() && (c.back() == '.' || c.back() == ' ')) c.pop_back();
      } else if (c.back() == '.') {
        c.pop_back();
      }
      if (c.empty()) continue;
      if (c == "." || c == "..") return last_error = error_invalid_name, false;
    }
    for (char ch : c) {
      uint8_t b = static_cast<uint8_t>(ch);
      bool wildcard = ch == '*' || ch == '?';
      if (b < 0x20 || ch == '<' || ch == '>' || ch == '"' || ch == '|' || ch == ':' || (wildcard && !(pattern && last)))
        return last_error = error_invalid_name, false;
    }
    out->parts.push_back(c);
  }
  return true;
}

bool same_time(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::u16string folded(const std::string& utf8_name);

// Names of a host folder by their folded form, so that a name in another letter case is found
// without listing the folder again: listed once, kept while the folder's change times stay as
// they were, and kept up to date by the stand-in's own changes (which then take the new times).
// A change made beside the stand-in is seen at the next lookup unless it falls into the same
// timestamp tick as one of the stand-in's own changes to that folder.
struct FolderIndex {
  bool built;
  struct timespec mtime, ctime;
  std::map<std::u16string, std::string> names;
};

std::map<FileId, FolderIndex>& folder_indexes() {
  static std::map<FileId, FolderIndex> indexes;
  return indexes;
}

// `known`, when given, is what stat() of `folder` answers, just looked up by the caller (an lstat of
// something that is no symbolic link); `is_folder`, when given, says whether `folder` is one.
FolderIndex* fresh_index(const std::string& folder, const struct stat* known = nullptr, bool* is_folder = nullptr) {
  struct stat st;
  if (known) st = *known;
  bool folder_ok = known ? true : stat(folder.c_str(), &st) == 0;
  folder_ok = folder_ok && S_ISDIR(st.st_mode);
  if (is_folder) *is_folder = folder_ok;
  if (!folder_ok) return nullptr;
  FolderIndex& x = folder_indexes()[FileId(st.st_dev, st.st_ino)];
  if (x.built && same_time(x.mtime, st.st_mtim) && same_time(x.ctime, st.st_ctim)) return &x;
  x.names.clear();
  x.built = false;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return nullptr;
  while (struct dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name != "." && name != "..") x.names[folded(name)] = name;
  }
  closedir(dir);
  x.built = true;
  x.mtime = st.st_mtim;
  x.ctime = st.st_ctim;
  return &x;
}

std::string parent_of(const std::string& host_path);

std::string leaf_of(const std::string& host_path) {
  size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// Before the stand-in changes an entry of a folder: the index is brought up to date, so that the
// change can be entered into it afterwards (index_note).
void index_prepare(const std::string& host_path) { fresh_index(parent_of(host_path)); }

void index_note(const std::string& host_path, bool added) {
  std::string folder = parent_of(host_path);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return;
  auto it = folder_indexes().find(FileId(st.st_dev, st.st_ino));
  if (it == folder_indexes().end() || !it->second.built) return;
  std::string leaf = leaf_of(host_path);
  if (added) {
    it->second.names[folded(leaf)] = leaf;
  } else {
    auto n = it->second.names.find(folded(leaf));
    if (n != it->second.names.end() && n->second == leaf) it->second.names.erase(n);
  }
  it->second.mtime = st.st_mtim;
  it->second.ctime = st.st_ctim;
}

std::string host_join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == "/") return "/" + name;
  return folder + "/" + name;
}

// What map_path learned about the last component of the path it mapped, for its caller not to ask
// the host again within the same call. Only filled when the last component was looked up under the
// spelling returned (not "..", not a spelling found through the index).
struct Mapped {
  bool known;            // the fields below are filled
  bool exists;           // lstat succeeded; `st` holds its answer
  int error;             // else lstat's errno
  struct stat st;
  bool parent_is_folder;   // when !exists: whether the parent is a folder (as stat() answers)
  bool parent_index_fresh; // when !exists: the parent's index was brought up to date in this call
  // stat() of the path as lstat answered it: true when known and no symbolic link is involved.
  bool stat_known() const { return known && (!exists || !S_ISLNK(st.st_mode)); }
};

// The host path of a Windows-form path (UTF-8), each component found without regard to case as
// Windows does (the spelling on disk wins); false with the error code when it has none. The walk
// lstat()s each component; a folder that is no symbolic link lends that answer to its index's
// freshness check, so the folder is not looked up twice.
bool map_path(const std::string& windows_path, std::string* out, Mapped* m = nullptr) {
  if (m) m->known = false;
  WindowsPath w;
  if (!parse_windows_path(windows_path, false, &w)) return false;
  std::string cur;
  if (w.kind == WindowsPath::Drive) {
    auto it = drive_roots().find(w.drive);
    if (it == drive_roots().end()) return last_error = SysErrorPathNotFound, false;
    cur = it->second.empty() ? "/" : it->second;
  } else {
    cur = w.kind == WindowsPath::Rooted ? "/" : ".";
  }
  struct stat cur_st;
  bool cur_known = false;  // cur_st is what stat(cur) answers
  for (size_t i = 0; i < w.parts.size(); ++i) {
    const std::string& c = w.parts[i];
    bool last = i + 1 == w.parts.size();
    std::string next = host_join(cur, c);
    struct stat st;
    bool next_known = false;
    if (c != "..") {
      if (lstat(next.c_str(), &st) == 0) {
        next_known = !S_ISLNK(st.st_mode);
        if (last && m) *m = Mapped{true, true, 0, st, false, false};
      } else {
        int err = errno;
        bool is_folder = false;
        FolderIndex* x = fresh_index(cur, cur_known ? &cur_st : nullptr, &is_folder);
        auto n = x ? x->names.find(folded(c)) : std::map<std::u16string, std::string>::iterator();
        if (x && n != x->names.end()) {
          next = host_join(cur, n->second);
        } else if (last && m) {
          *m = Mapped{true, false, err, {}, is_folder, x != nullptr};
        }
      }
    }
    cur = next;
    if (next_known) cur_st = st;
    cur_known = next_known;
  }
  *out = cur;
  return true;
}

bool map_wide(const wchar16* name, std::string* out, Mapped* m = nullptr) {
  if (!name) return last_error = SysErrorPathNotFound, false;
  return map_path(utf16_to_utf8(name), out, m);
}

bool map_ansi(const char* name, std::string* out, Mapped* m = nullptr) {
  std::string utf8;
  if (!ansi_to_utf8(name, &utf8)) return last_error = SysErrorPathNotFound, false;
  return map_path(utf8, out, m);
}

std::string parent_of(const std::string& host_path) {
  std::string p = host_path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

bool folder_exists(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A missing path: ERROR_FILE_NOT_FOUND when its folder exists, else ERROR_PATH_NOT_FOUND.
uint32_t missing_error(const std::string& host_path) {
  return folder_exists(parent_of(host_path)) ? SysErrorFileNotFound : SysErrorPathNotFound;
}

// `m`, when it knows the path is missing, answers for its folder (missing_error) without a lookup.
uint32_t errno_to_error(int err, const std::string& host_path, const Mapped* m = nullptr) {
  switch (err) {
    case ENOENT:
      if (m && m->known && !m->exists) return m->parent_is_folder ? SysErrorFileNotFound : SysErrorPathNotFound;
      return missing_error(host_path);
    case ENOTDIR: return SysErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return SysErrorAccessDenied;
    case EEXIST: return SysErrorAlreadyExists;
    case ENOSPC: return 112;        // ERROR_DISK_FULL
    case ENAMETOOLONG: return 206;  // ERROR_FILENAME_EXCED_RANGE
    case EBADF: return SysErrorInvalidHandle;
  }
  return 31;  // ERROR_GEN_FAILURE
}

uint32_t attributes_of(const struct stat& st) {
  auto it = stored_attributes().find(id_of(st));
  uint32_t a;
  if (S_ISDIR(st.st_mode)) {
    a = attr_directory | (it == stored_attributes().end() ? 0 : it->second & (kept_bits | attr_read_only));
  } else {
    a = it == stored_attributes().end() ? attr_archive : it->second & kept_bits;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) a |= attr_read_only;
  }
  return a ? a : attr_normal;
}

uint64_t to_file_time(const struct timespec& ts) {
  return static_cast<uint64_t>(static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100) + unix_epoch_file_time;
}

struct timespec from_file_time(uint64_t ft) {
  int64_t t = static_cast<int64_t>(ft - unix_epoch_file_time);
  int64_t sec = t / 10000000, rest = t % 10000000;
  if (rest < 0) rest += 10000000, --sec;
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(sec);
  ts.tv_nsec = static_cast<long>(rest * 100);
  return ts;
}

bool file_is_open(const FileId& id) {
  for (HostFile* f : open_files())
    if (f->id == id) return true;
  return false;
}

// Sharing as Windows checks it: each open handle must allow what the new one asks for, and the new
// one must allow what each open handle already does.
bool sharing_allows(const FileId& id, bool read, bool write, uint32_t share) {
  for (HostFile* f : open_files()) {
    if (f->id != id) continue;
    if ((read && !(f->share & SysShareRead)) || (write && !(f->share & SysShareWrite))) return false;
    if ((f->can_read && !(share & SysShareRead)) || (f->can_write && !(share & SysShareWrite))) return false;
  }
  return true;
}

// stat() of a mapped path: from map_path's record when that answers it, else asked now.
int stat_mapped(const std::string& path, const Mapped* m, struct stat* st) {
  if (!m || !m->stat_known()) return stat(path.c_str(), st) == 0 ? 0 : errno;
  if (m->exists) *st = m->st;
  return m->exists ? 0 : m->error;
}

SysHandle create_file(const std::string& path, uint32_t access, uint32_t share, uint32_t disposition,
                      uint32_t flags, const Mapped* m = nullptr) {
  struct stat st;
  int stat_error = stat_mapped(path, m, &st);
  bool exists = stat_error == 0;
  if (!exists && disposition == SysOpenExisting) {
    last_error = stat_error == ENOENT && m && m->stat_known() ? errno_to_error(ENOENT, path, m) : missing_error(path);
    return SysInvalidHandle;
  }
  bool write = (access & SysGenericWrite) != 0, read = (access & SysGenericRead) != 0;
  if (exists && !sharing_allows(id_of(st), read, write || disposition == SysCreateAlways, share))
    return last_error = 32, SysInvalidHandle;  // ERROR_SHARING_VIOLATION
  int fd;
  if (exists && S_ISDIR(st.st_mode)) {
    if (!(flags & SysFlagBackupSemantics) || disposition == SysCreateAlways)
      return last_error = SysErrorAccessDenied, SysInvalidHandle;
    if (write && (attributes_of(st) & attr_read_only)) return last_error = SysErrorAccessDenied, SysInvalidHandle;
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  } else {
    if (exists) {
      uint32_t a = attributes_of(st);
      if ((write || disposition == SysCreateAlways) && (a & attr_read_only))
        return last_error = SysErrorAccessDenied, SysInvalidHandle;
      if (disposition == SysCreateAlways && (a & (attr_hidden | attr_system)))
        return last_error = SysErrorAccessDenied, SysInvalidHandle;
    }
    int mode = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (disposition == SysCreateAlways) mode |= O_CREAT | O_TRUNC;
    // The folder's index was brought up to date by map_path a moment ago when it looked for the name.
    if (!exists && !(m && m->stat_known() && m->parent_index_fresh)) index_prepare(path);
    fd = open(path.c_str(), mode | O_CLOEXEC, 0666);
    if (fd >= 0 && !exists) index_note(path, true);
  }
  if (fd < 0) return last_error = errno_to_error(errno, path), SysInvalidHandle;
  struct stat now;
  fstat(fd, &now);
  HostFile* f = new HostFile{fd, read, write, S_ISDIR(now.st_mode) != 0, id_of(now), share};
  if (disposition == SysCreateAlways) {
    if (!exists) stored_attributes().erase(f->id);  // a reused inode starts afresh
    else stored_attributes()[f->id] = (attributes_of(now) & kept_bits) | attr_archive;
    last_error = exists ? static_cast<uint32_t>(SysErrorAlreadyExists) : 0u;
  }
  open_files().insert(f);
  return reinterpret_cast<SysHandle>(f);
}

HostFile* lookup_file(SysHandle h) {
  HostFile* f = reinterpret_cast<HostFile*>(h);
  if (open_files().count(f)) return f;
  last_error = SysErrorInvalidHandle;
  return nullptr;
}

bool delete_path(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return last_error = errno_to_error(errno, path), false;
  if (S_ISDIR(st.st_mode) || (attributes_of(st) & attr_read_only)) return last_error = SysErrorAccessDenied, false;
  if (file_is_open(id_of(st))) return last_error = 32, false;  // ERROR_SHARING_VIOLATION
  index_prepare(path);
  if (unlink(path.c_str()) != 0) return last_error = errno_to_error(errno, path), false;
  index_note(path, false);
  stored_attributes().erase(id_of(st));
  return true;
}

bool make_directory(const std::string& path) {
  index_prepare(path);
  if (mkdir(path.c_str(), 0777) != 0) {
    last_error = errno == ENOENT ? SysErrorPathNotFound : errno_to_error(errno, path);
    return false;
  }
  index_note(path, true);
  struct stat st;
  if (stat(path.c_str(), &st) == 0) stored_attributes().erase(id_of(st));
  return true;
}

uint32_t get_attributes(const std::string& path, const Mapped* m = nullptr) {
  struct stat st;
  if (int err = stat_mapped(path, m, &st)) return last_error = errno_to_error(err, path, m), 0xFFFFFFFFu;
  return attributes_of(st);
}

bool set_attributes(const std::string& path, uint32_t attributes) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return last_error = errno_to_error(errno, path), false;
  if (S_ISDIR(st.st_mode)) {
    stored_attributes()[id_of(st)] = attributes & (kept_bits | attr_read_only);
    return true;
  }
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & attr_read_only) ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
  if (chmod(path.c_str(), mode) != 0) return last_error = errno_to_error(errno, path), false;
  stored_attributes()[id_of(st)] = attributes & kept_bits;
  return true;
}

char16_t fold(char16_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<char16_t>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  return c;
}

std::u16string folded(const std::string& utf8_name) {
  std::u16string n = utf8_to_utf16(utf8_name);
  for (char16_t& c : n) c = fold(c);
  return n;
}

// "*" any run, "?" one character; a trailing "." or ".*" also matches a name without extension,
// "*.*" matches every name and "*." the names without a dot.
bool mask_match(const char16_t* p, const char16_t* n) {
  for (;;) {
    if (*p == 0) return *n == 0;
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == 0) return true;
      if (p[0] == '.' && p[1] == '*' && p[2] == 0) return true;
      if (p[0] == '.' && p[1] == 0) {
        const char16_t* dot = n;
        while (*dot && *dot != '.') ++dot;
        return *dot == 0 || dot[1] == 0;
      }
      for (const char16_t* t = n;; ++t) {
        if (mask_match(p, t)) return true;
        if (*t == 0) return false;
      }
    }
    if (*n == 0) {
      if (*p == '.') {
        ++p;
        continue;
      }
      return false;
    }
    if (*p != '?' && fold(*p) != fold(*n)) return false;
    ++p;
    ++n;
  }
}

SysHandle find_first(const std::string& windows_pattern) {
  // The folder part ends at the last separator, or after a leading drive.
  size_t cut = windows_pattern.find_last_of("/\\");
  std::string folder, mask;
  if (cut != std::string::npos) {
    folder = windows_pattern.substr(0, cut + 1);
    mask = windows_pattern.substr(cut + 1);
  } else if (windows_pattern.size() >= 2 && windows_pattern[1] == ':') {
    folder = windows_pattern.substr(0, 2);
    mask = windows_pattern.substr(2);
  } else {
    folder = ".";
    mask = windows_pattern;
  }
  std::string host_folder;
  Mapped fm;
  if (!map_path(folder, &host_folder, &fm)) return SysInvalidHandle;
  bool is_folder = fm.stat_known() ? fm.exists && S_ISDIR(fm.st.st_mode) : folder_exists(host_folder);
  if (!is_folder) return last_error = SysErrorPathNotFound, SysInvalidHandle;
  if (mask.empty()) return last_error = SysErrorFileNotFound, SysInvalidHandle;
  for (char ch : mask)
    if (static_cast<uint8_t>(ch) < 0x20 || ch == '<' || ch == '>' || ch == '"' || ch == '|' || ch == ':')
      return last_error = error_invalid_name, SysInvalidHandle;
  // A plain name is one lookup, never a listing (the engine looks up every member it writes, and
  // listing a growing folder each time made long walks quadratic): this spelling, or another
  // letter case through the folder's index; the answer carries the spelling on disk.
  if (mask.find_first_of("*?") == std::string::npos) {
    while (!mask.empty() && (mask.back() == '.' || mask.back() == ' ')) mask.pop_back();
    if (mask.empty() || mask == "..") return last_error = SysErrorFileNotFound, SysInvalidHandle;
    struct stat st;
    std::string full = host_join(host_folder, mask);
    if (stat(full.c_str(), &st) != 0) {
      FolderIndex* x = fresh_index(host_folder);
      auto n = x ? x->names.find(folded(mask)) : std::map<std::u16string, std::string>::iterator();
      if (!x || n == x->names.end()) return last_error = SysErrorFileNotFound, SysInvalidHandle;
      mask = n->second;
      full = host_join(host_folder, mask);
      if (stat(full.c_str(), &st) != 0) return last_error = SysErrorFileNotFound, SysInvalidHandle;
    }
    HostSearch* search = new HostSearch{{}, 0};
    search->entries.push_back(HostFoundEntry{utf8_to_utf16(mask), attributes_of(st),
                                             S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size),
                                             to_file_time(st.st_mtim), to_file_time(st.st_atim),
                                             to_file_time(st.st_mtim)});
    open_searches().insert(search);
    return reinterpret_cast<SysHandle>(search);
  }
  std::u16string mask16 = utf8_to_utf16(mask);
  DIR* dir = opendir(host_folder.c_str());
  if (!dir) return last_error = errno_to_error(errno, host_folder), SysInvalidHandle;
  HostSearch* search = new HostSearch{{}, 0};
  while (struct dirent* d = readdir(dir)) {
    std::u16string name = utf8_to_utf16(d->d_name);
    if (!mask_match(mask16.c_str(), name.c_str())) continue;
    struct stat st;
    std::string full = host_folder + (host_folder.back() == '/' ? "" : "/") + d->d_name;
    if (stat(full.c_str(), &st) != 0) continue;  // a dangling link has nothing to show
    search->entries.push_back(HostFoundEntry{name, attributes_of(st), S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size),
                                             to_file_time(st.st_mtim), to_file_time(st.st_atim),
                                             to_file_time(st.st_mtim)});
  }
  closedir(dir);
  if (search->entries.empty()) {
    delete search;
    return last_error = SysErrorFileNotFound, SysInvalidHandle;
  }
  std::sort(search->entries.begin(), search->entries.end(),
            [](const HostFoundEntry& a, const HostFoundEntry& b) { return a.name < b.name; });
  open_searches().insert(search);
  return reinterpret_cast<SysHandle>(search);
}

// The next entry of a search, or null with ERROR_NO_MORE_FILES (ERROR_INVALID_HANDLE for a bad one).
const HostFoundEntry* find_next(SysHandle h) {
  HostSearch* s = reinterpret_cast<HostSearch*>(h);
  if (!open_searches().count(s)) return last_error = SysErrorInvalidHandle, nullptr;
  if (s->next >= s->entries.size()) return last_error = SysErrorNoMoreFiles, nullptr;
  return &s->entries[s->next++];
}

template <typename Data>
void fill_common(Data* data, const HostFoundEntry& e) {
  data->attributes = e.attributes;
  data->creation_time = e.ctime;
  data->last_access_time = e.atime;
  data->last_write_time = e.mtime;
  data->size = e.size;
}

void fill(SysFindDataW* data, const HostFoundEntry& e) {
  fill_common(data, e);
  size_t n = std::min<size_t>(e.name.size(), 259);
  std::copy(e.name.begin(), e.name.begin() + static_cast<long>(n), data->name);
  data->name[n] = 0;
}

void fill(SysFindDataA* data, const HostFoundEntry& e) {
  fill_common(data, e);
  int n = sys_wide_to_multibyte(SysCpAnsi, e.name.c_str(), -1, data->name, sizeof(data->name));
  if (n == 0) data->name[0] = 0;
  data->name[sizeof(data->name) - 1] = 0;
}

// The zone is read again whenever TZ differs from the last call's (a zone file replaced on disk
// under an unchanged TZ is not seen within the run): glibc's tzset() looks the zone file up on every
// call, a lookup per converted time.
int64_t utc_offset_seconds() {
  static bool set;
  static std::string last_tz;
  const char* tz = getenv("TZ");
  std::string now_tz = tz ? std::string(1, '=') + tz : std::string();
  if (!set || now_tz != last_tz) {
    tzset();
    set = true;
    last_tz = now_tz;
  }
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

// Days since 1601-01-01 of a date in the proleptic Gregorian calendar.
int64_t days_since_1601(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = y / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 584694;  // 584694: days from 0000-03-01 to 1601-01-01
}

bool leap(uint32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }


// --- In-memory mode (host_use_memory_files) -----------------------------------------------------
// The same rules over a tree in this process: drive letters each with a root folder (C: made at
// the start), a current folder, names by their folded form, the attributes and refusals of the
// host mode (read-only, hidden and system, sharing, folders only with backup semantics, open files
// not deleted), FILETIMEs as the host clock gives them. Nothing reaches the host's files.
struct MemNode {
  bool folder;
  std::string name;  // as created (UTF-8)
  uint32_t attributes;  // read-only, hidden, system, archive; the directory bit comes from `folder`
  uint64_t mtime, atime, ctime;
  std::vector<uint8_t> data;
  std::map<std::u16string, MemNode*> children;  // by folded name
  MemNode* parent;
};

struct MemHandle {
  MemNode* node;
  uint64_t pos;
  bool can_read, can_write;
  uint32_t share;
};

struct MemFs {
  bool on;
  std::map<char, MemNode*> drives;
  MemNode* cwd;
  std::set<MemHandle*> handles;
};

MemFs& mem() {
  static MemFs fs;
  return fs;
}

uint64_t now_file_time() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return to_file_time(ts);
}

MemNode* mem_new(bool folder, const std::string& name, MemNode* parent) {
  uint64_t t = now_file_time();
  MemNode* n = new MemNode{folder, name, folder ? 0u : attr_archive, t, t, t, {}, {}, parent};
  if (parent) parent->children[folded(name)] = n;
  return n;
}

void mem_free_tree(MemNode* n) {
  for (auto& c : n->children) mem_free_tree(c.second);
  delete n;
}

void mem_clear() {
  MemFs& m = mem();
  for (MemHandle* h : m.handles) delete h;
  m.handles.clear();
  for (auto& d : m.drives) mem_free_tree(d.second);
  m.drives.clear();
  m.drives['C'] = mem_new(true, "", nullptr);
  m.cwd = m.drives['C'];
}

bool mem_is_open(const MemNode* n) {
  for (MemHandle* h : mem().handles)
    if (h->node == n) return true;
  return false;
}

// Where a path leads: the folder that holds its last component (null when a folder on the way is
// missing: ERROR_PATH_NOT_FOUND), the last component, and the object itself when it exists. A path
// that names a root or the current folder itself has no leaf.
struct MemLookup {
  MemNode* parent;
  std::string leaf;
  MemNode* node;
};

bool mem_resolve(const std::string& path, bool pattern, MemLookup* out) {
  WindowsPath w;
  if (!parse_windows_path(path, pattern, &w)) return false;
  MemFs& m = mem();
  MemNode* cur = m.cwd;
  if (w.kind == WindowsPath::Drive) {
    auto it = m.drives.find(w.drive);
    if (it == m.drives.end()) return last_error = SysErrorPathNotFound, false;
    cur = it->second;
  } else if (w.kind == WindowsPath::Rooted) {
    while (cur->parent) cur = cur->parent;
  }
  out->parent = cur->parent;
  out->leaf.clear();
  out->node = cur;
  for (size_t k = 0; k < w.parts.size(); ++k) {
    const std::string& c = w.parts[k];
    if (c == "..") {
      if (cur->parent) cur = cur->parent;
      out->parent = cur->parent;
      out->node = cur;
      continue;
    }
    if (!cur || !cur->folder) return last_error = SysErrorPathNotFound, false;
    auto it = cur->children.find(folded(c));
    out->parent = cur;
    out->leaf = c;
    out->node = it == cur->children.end() ? nullptr : it->second;
    if (k + 1 < w.parts.size()) {
      if (!out->node || !out->node->folder) return last_error = SysErrorPathNotFound, false;
      cur = out->node;
    }
  }
  return true;
}

uint32_t mem_attributes(const MemNode* n) {
  uint32_t a = n->attributes & (kept_bits | attr_read_only);
  if (n->folder) a |= attr_directory;
  return a ? a : attr_normal;
}

uint32_t mem_missing(const MemLookup& l) { return l.parent ? SysErrorFileNotFound : SysErrorPathNotFound; }

SysHandle mem_create_file(const std::string& path, uint32_t access, uint32_t share, uint32_t disposition,
                          uint32_t flags) {
  MemLookup l;
  if (!mem_resolve(path, false, &l)) return SysInvalidHandle;
  bool write = (access & SysGenericWrite) != 0, read = (access & SysGenericRead) != 0;
  MemNode* n = l.node;
  if (!n && (disposition == SysOpenExisting || l.leaf.empty() || !l.parent))
    return last_error = mem_missing(l), SysInvalidHandle;
  if (n) {
    for (MemHandle* h : mem().handles) {
      if (h->node != n) continue;
      bool clash = (read && !(h->share & SysShareRead)) || ((write || disposition == SysCreateAlways) && !(h->share & SysShareWrite)) ||
                   (h->can_read && !(share & SysShareRead)) || (h->can_write && !(share & SysShareWrite));
      if (clash) return last_error = 32, SysInvalidHandle;  // ERROR_SHARING_VIOLATION
    }
    uint32_t a = mem_attributes(n);
    if (n->folder) {
      if (!(flags & SysFlagBackupSemantics) || disposition == SysCreateAlways || (write && (a & attr_read_only)))
        return last_error = SysErrorAccessDenied, SysInvalidHandle;
    } else {
      if ((write || disposition == SysCreateAlways) && (a & attr_read_only)) return last_error = SysErrorAccessDenied, SysInvalidHandle;
      if (disposition == SysCreateAlways && (a & (attr_hidden | attr_system)))
        return last_error = SysErrorAccessDenied, SysInvalidHandle;
    }
  }
  if (disposition == SysCreateAlways) {
    bool existed = n != nullptr;
    if (!n) n = mem_new(false, l.leaf, l.parent);
    n->data.clear();
    n->attributes = (n->attributes & kept_bits) | attr_archive;
    n->mtime = now_file_time();
    last_error = existed ? static_cast<uint32_t>(SysErrorAlreadyExists) : 0u;
  }
  MemHandle* h = new MemHandle{n, 0, read, write, share};
  mem().handles.insert(h);
  return reinterpret_cast<SysHandle>(h);
}

MemHandle* mem_handle(SysHandle h) {
  MemHandle* m = reinterpret_cast<MemHandle*>(h);
  return mem().handles.count(m) ? m : nullptr;
}

bool mem_delete(const std::string& path) {
  MemLookup l;
  if (!mem_resolve(path, false, &l)) return false;
  if (!l.node) return last_error = mem_missing(l), false;
  if (l.node->folder || (l.node->attributes & attr_read_only) || !l.parent)
    return last_error = SysErrorAccessDenied, false;
  if (mem_is_open(l.node)) return last_error = 32, false;
  l.parent->children.erase(folded(l.node->name));
  mem_free_tree(l.node);
  return true;
}

bool mem_make_directory(const std::string& path) {
  MemLookup l;
  if (!mem_resolve(path, false, &l)) return last_error = SysErrorPathNotFound, false;
  if (l.node) return last_error = SysErrorAlreadyExists, false;
  if (!l.parent || l.leaf.empty()) return last_error = SysErrorPathNotFound, false;
  mem_new(true, l.leaf, l.parent);
  return true;
}

uint32_t mem_get_attributes(const std::string& path) {
  MemLookup l;
  if (!mem_resolve(path, false, &l)) return 0xFFFFFFFFu;
  if (!l.node) return last_error = mem_missing(l), 0xFFFFFFFFu;
  return mem_attributes(l.node);
}

bool mem_set_attributes(const std::string& path, uint32_t attributes) {
  MemLookup l;
  if (!mem_resolve(path, false, &l)) return false;
  if (!l.node) return last_error = mem_missing(l), false;
  l.node->attributes = attributes & (kept_bits | attr_read_only);
  return true;
}

bool mem_move(const std::string& from, const std::string& to, uint32_t flags) {
  MemLookup a, b;
  if (!mem_resolve(from, false, &a) || !mem_resolve(to, false, &b)) return false;
  if (!a.node || !a.parent) return last_error = mem_missing(a), false;
  if (mem_is_open(a.node)) return last_error = 32, false;
  if (!b.parent || b.leaf.empty()) return last_error = SysErrorPathNotFound, false;
  if (b.node == a.node) return true;
  if (b.node) {
    if (!(flags & SysMoveReplaceExisting)) return last_error = SysErrorAlreadyExists, false;
    if (b.node->folder || (b.node->attributes & attr_read_only)) return last_error = SysErrorAccessDenied, false;
    if (mem_is_open(b.node)) return last_error = 32, false;
    b.parent->children.erase(folded(b.node->name));
    mem_free_tree(b.node);
  }
  a.parent->children.erase(folded(a.node->name));
  a.node->name = b.leaf;
  a.node->parent = b.parent;
  b.parent->children[folded(b.leaf)] = a.node;
  return true;
}

HostFoundEntry mem_found(const MemNode* n, const std::string& name) {
  return HostFoundEntry{utf8_to_utf16(name), mem_attributes(n), n->folder ? 0 : n->data.size(), n->mtime, n->atime,
                        n->ctime};
}

SysHandle mem_find_first(const std::string& pattern) {
  size_t cut = pattern.find_last_of("/\\");
  std::string folder = cut == std::string::npos ? "." : pattern.substr(0, cut + 1);
  std::string mask = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  if (cut == std::string::npos && pattern.size() >= 2 && pattern[1] == ':') folder = pattern.substr(0, 2), mask = pattern.substr(2);
  MemLookup l;
  if (!mem_resolve(folder, false, &l)) return SysInvalidHandle;
  if (!l.node || !l.node->folder) return last_error = SysErrorPathNotFound, SysInvalidHandle;
  if (mask.empty()) return last_error = SysErrorFileNotFound, SysInvalidHandle;
  for (char ch : mask)
    if (static_cast<uint8_t>(ch) < 0x20 || ch == '<' || ch == '>' || ch == '"' || ch == '|' || ch == ':')
      return last_error = error_invalid_name, SysInvalidHandle;
  HostSearch* search = new HostSearch{{}, 0};
  if (mask.find_first_of("*?") == std::string::npos) {
    while (!mask.empty() && (mask.back() == '.' || mask.back() == ' ')) mask.pop_back();
    auto it = l.node->children.find(folded(mask));
    if (!mask.empty() && it != l.node->children.end()) search->entries.push_back(mem_found(it->second, it->second->name));
  } else {
    std::u16string mask16 = utf8_to_utf16(mask);
    if (mask_match(mask16.c_str(), u".")) search->entries.push_back(mem_found(l.node, "."));
    if (mask_match(mask16.c_str(), u"..")) search->entries.push_back(mem_found(l.node->parent ? l.node->parent : l.node, ".."));
    for (auto& c : l.node->children) {
      std::u16string name = utf8_to_utf16(c.second->name);
      if (mask_match(mask16.c_str(), name.c_str())) search->entries.push_back(mem_found(c.second, c.second->name));
    }
    std::sort(search->entries.begin(), search->entries.end(),
              [](const HostFoundEntry& a, const HostFoundEntry& b) { return a.name < b.name; });
  }
  if (search->entries.empty()) {
    delete search;
    return last_error = SysErrorFileNotFound, SysInvalidHandle;
  }
  open_searches().insert(search);
  return reinterpret_cast<SysHandle>(search);
}

std::string mem_current_folder() {
  std::vector<std::string> parts;
  const MemNode* n = mem().cwd;
  for (; n->parent; n = n->parent) parts.push_back(n->name);
  char drive = 'C';
  for (auto& d : mem().drives)
    if (d.second == n) drive = d.first;
  std::string out(1, drive);
  out += ":";
  if (parts.empty()) return out + "\\";
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += "\\" + *it;
  return out;
}

bool to_utf8_name(const char* name, std::string* out) {
  if (!ansi_to_utf8(name, out)) return last_error = SysErrorPathNotFound, false;
  return true;
}
bool to_utf8_name(const wchar16* name, std::string* out) {
  if (!name) return last_error = SysErrorPathNotFound, false;
  *out = utf16_to_utf8(name);
  return true;
}
}  // namespace

void host_map_drive(char letter, const char* host_folder) {
  char d = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
  if (!host_folder) {
    drive_roots().erase(d);
    return;
  }
  std::string root = host_folder;
  while (!root.empty() && root.back() == '/') root.pop_back();
  drive_roots()[d] = root;
}

SysHandle sys_create_file_a(const char* name, uint32_t access, uint32_t share, uint32_t disposition, uint32_t flags) {
  std::string path;
  if (mem().on) return to_utf8_name(name, &path) ? mem_create_file(path, access, share, disposition, flags) : SysInvalidHandle;
  Mapped m;
  return map_ansi(name, &path, &m) ? create_file(path, access, share, disposition, flags, &m) : SysInvalidHandle;
}

SysHandle sys_create_file_w(const wchar16* name, uint32_t access, uint32_t share, uint32_t disposition,
                            uint32_t flags) {
  std::string path;
  if (mem().on) return to_utf8_name(name, &path) ? mem_create_file(path, access, share, disposition, flags) : SysInvalidHandle;
  Mapped m;
  return map_wide(name, &path, &m) ? create_file(path, access, share, disposition, flags, &m) : SysInvalidHandle;
}

bool sys_read_file(SysHandle file, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (MemHandle* m = mem_handle(file)) {
    if (!m->can_read || m->node->folder) return last_error = SysErrorAccessDenied, false;
    uint64_t size = m->node->data.size();
    uint64_t n = m->pos < size ? std::min<uint64_t>(count, size - m->pos) : 0;
    if (n) memcpy(buffer, m->node->data.data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    *done = static_cast<uint32_t>(n);
    return true;
  }
  HostFile* f = lookup_file(file);
  if (!f) return false;
  if (!f->can_read || f->is_folder) return last_error = SysErrorAccessDenied, false;
  char* out = static_cast<char*>(buffer);
  while (*done < count) {
    ssize_t n = read(f->fd, out + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error = errno_to_error(errno, ""), false;
    }
    if (n == 0) break;
    *done += static_cast<uint32_t>(n);
  }
  return true;
}

// A disk that fills up after part of the data: the part written counts as success, as WriteFile
// reports a short count; nothing written gives the failure.
static int64_t write_budget = -1;  // host_fail_writes_after: bytes left before the "disk" is full
void host_fail_writes_after(int64_t bytes) { write_budget = bytes; }

bool sys_write_file(SysHandle file, const void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  MemHandle* m = mem_handle(file);
  HostFile* f = m ? nullptr : lookup_file(file);
  if (!m && !f) return false;
  if (m ? (!m->can_write || m->node->folder) : (!f->can_write || f->is_folder))
    return last_error = SysErrorAccessDenied, false;
  if (write_budget >= 0 && count > write_budget) {
    uint32_t room = static_cast<uint32_t>(write_budget);
    bool ok = room == 0 || sys_write_file(file, buffer, room, done);
    write_budget = 0;
    last_error = 112;  // ERROR_DISK_FULL
    (void)ok;
    return false;
  }
  if (write_budget >= 0) write_budget -= count;
  if (MemHandle* m = mem_handle(file)) {
    std::vector<uint8_t>& d = m->node->data;
    if (m->pos + count > d.size()) d.resize(static_cast<size_t>(m->pos + count));
    if (count) memcpy(d.data() + m->pos, buffer, count);
    m->pos += count;
    m->node->mtime = now_file_time();
    *done = count;
    return true;
  }
  const char* in = static_cast<const char*>(buffer);
  while (*done < count) {
    ssize_t n = write(f->fd, in + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (*done) break;
      return last_error = errno_to_error(errno, ""), false;
    }
    *done += static_cast<uint32_t>(n);
  }
  return true;
}

uint32_t sys_set_file_pointer(SysHandle file, int32_t distance, int32_t* high, uint32_t method) {
  if (MemHandle* m = mem_handle(file)) {
    int64_t move = high ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                               static_cast<uint32_t>(distance))
                        : distance;
    int64_t base = method == 0 ? 0 : method == 1 ? static_cast<int64_t>(m->pos) : static_cast<int64_t>(m->node->data.size());
    if (method > 2) return last_error = SysErrorInvalidParameter, SysInvalidSetFilePointer;
    int64_t target = base + move;
    if (target < 0) return last_error = SysErrorNegativeSeek, SysInvalidSetFilePointer;
    // As a disk file system: no position beyond what a file can grow to (16 TiB).
    if (target >= (static_cast<int64_t>(1) << 44)) return last_error = SysErrorInvalidParameter, SysInvalidSetFilePointer;
    m->pos = static_cast<uint64_t>(target);
    if (high) *high = static_cast<int32_t>(static_cast<uint64_t>(target) >> 32);
    uint32_t low = static_cast<uint32_t>(target);
    if (low == SysInvalidSetFilePointer) last_error = 0;
    return low;
  }
  HostFile* f = lookup_file(file);
  if (!f) return SysInvalidSetFilePointer;
  int64_t move = high ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                             static_cast<uint32_t>(distance))
                      : distance;
  int64_t base;
  struct stat st;
  switch (method) {
    case 0: base = 0; break;
    case 1: base = lseek(f->fd, 0, SEEK_CUR); break;
    case 2: base = fstat(f->fd, &st) == 0 ? st.st_size : -1; break;
    default: return last_error = SysErrorInvalidParameter, SysInvalidSetFilePointer;
  }
  if (base < 0) return last_error = SysErrorInvalidHandle, SysInvalidSetFilePointer;
  int64_t target = base + move;
  if (target < 0) return last_error = SysErrorNegativeSeek, SysInvalidSetFilePointer;
  if (lseek(f->fd, target, SEEK_SET) < 0) return last_error = errno_to_error(errno, ""), SysInvalidSetFilePointer;
  if (high) *high = static_cast<int32_t>(static_cast<uint64_t>(target) >> 32);
  uint32_t low = static_cast<uint32_t>(target);
  if (low == SysInvalidSetFilePointer) last_error = 0;  // lets the caller tell this position from a failure
  return low;
}

uint32_t sys_get_file_type(SysHandle file) {
  if (mem_handle(file)) return SysFileTypeDisk;
  HostFile* f = lookup_file(file);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) return 0;  // FILE_TYPE_UNKNOWN
  if (S_ISCHR(st.st_mode)) return SysFileTypeChar;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return SysFileTypePipe;
  return SysFileTypeDisk;
}

int sys_close_handle(SysHandle file) {
  if (MemHandle* m = mem_handle(file)) {
    mem().handles.erase(m);
    delete m;
    return 1;
  }
  HostFile* f = lookup_file(file);
  if (!f) return 0;
  open_files().erase(f);
  close(f->fd);
  delete f;
  return 1;
}

bool sys_set_file_time(SysHandle file, const uint64_t* creation, const uint64_t* last_access,
                       const uint64_t* last_write) {
  if (MemHandle* m = mem_handle(file)) {
    if (!m->can_write) return last_error = SysErrorAccessDenied, false;
    if (creation) m->node->ctime = *creation;
    if (last_access) m->node->atime = *last_access;
    if (last_write) m->node->mtime = *last_write;
    return true;
  }
  HostFile* f = lookup_file(file);
  if (!f) return false;
  if (!f->can_write) return last_error = SysErrorAccessDenied, false;
  struct timespec ts[2];
  ts[0].tv_nsec = ts[1].tv_nsec = UTIME_OMIT;
  ts[0].tv_sec = ts[1].tv_sec = 0;
  if (last_access) ts[0] = from_file_time(*last_access);
  if (last_write) ts[1] = from_file_time(*last_write);
  if (futimens(f->fd, ts) != 0) return last_error = errno_to_error(errno, ""), false;
  return true;  // the host keeps no creation time that could be set
}

bool sys_delete_file_a(const char* name) {
  std::string path;
  if (mem().on) {
    std::string p;
    return to_utf8_name(name, &p) ? mem_delete(p) : false;
  }
  return map_ansi(name, &path) && delete_path(path);
}
bool sys_delete_file_w(const wchar16* name) {
  std::string path;
  if (mem().on) {
    std::string p;
    return to_utf8_name(name, &p) ? mem_delete(p) : false;
  }
  return map_wide(name, &path) && delete_path(path);
}
bool sys_create_directory_a(const char* name) {
  std::string path;
  if (mem().on) {
    std::string p;
    return to_utf8_name(name, &p) ? mem_make_directory(p) : false;
  }
  return map_ansi(name, &path) && make_directory(path);
}
bool sys_create_directory_w(const wchar16* name) {
  std::string path;
  if (mem().on) {
    std::string p;
    return to_utf8_name(name, &p) ? mem_make_directory(p) : false;
  }
  return map_wide(name, &path) && make_directory(path);
}
uint32_t sys_get_file_attributes_a(const char* name) {
  std::string path;
  if (mem().on) {
    std::string p;
    return to_utf8_name(name, &p) ? mem_get_attributes(p) : 0xFFFFFFFFu;
  }
  Mapped m;
  return map_ansi(name, &path, &m) ? get_attributes(path, &m) : 0xFFFFFFFFu;
}
uint32_t sys_get_file_attributes_w(const wchar16* name) {
  std::string path;
  if (mem().on) {
    std::string p;
    return to_utf8_name(name, &p) ? mem_get_attributes(p) : 0xFFFFFFFFu;
  }
  Mapped m;
  return map_wide(name, &path, &m) ? get_attributes(path, &m) : 0xFFFFFFFFu;
}
bool sys_set_file_attributes_a(const char* name, uint32_t attributes) {
  std::string path;
  if (mem().on) {
    std::string p;
    return to_utf8_name(name, &p) && mem_set_attributes(p, attributes);
  }
  return map_ansi(name, &path) && set_attributes(path, attributes);
}
bool sys_set_file_attributes_w(const wchar16* name, uint32_t attributes) {
  std::string path;
  if (mem().on) {
    std::string p;
    return to_utf8_name(name, &p) && mem_set_attributes(p, attributes);
  }
  return map_wide(name, &path) && set_attributes(path, attributes);
}

// The current folder in Windows form: the mapped drive whose folder holds it most closely.
static std::string current_folder_ansi() {
  if (mem().on) {
    std::u16string wide = utf8_to_utf16(mem_current_folder());
    std::vector<char> ansi(wide.size() * 2 + 2);
    int n = sys_wide_to_multibyte(SysCpAnsi, wide.c_str(), -1, ansi.data(), static_cast<int>(ansi.size()));
    return n ? std::string(ansi.data()) : mem_current_folder();
  }
  char buffer[4096];
  std::string cwd = getcwd(buffer, sizeof(buffer)) ? buffer : "/";
  char best = 0;
  size_t best_len = 0;
  for (const auto& d : drive_roots()) {
    const std::string& root = d.second;
    bool holds = cwd.compare(0, root.size(), root) == 0 && (cwd.size() == root.size() || cwd[root.size()] == '/');
    if (holds && (!best || root.size() > best_len)) best = d.first, best_len = root.size();
  }
  std::string rest = best ? cwd.substr(best_len) : cwd;
  std::replace(rest.begin(), rest.end(), '/', '\\');
  if (rest.empty()) rest = "\\";
  std::string utf8 = std::string(1, best ? best : 'Z') + ":" + rest;
  std::u16string wide = utf8_to_utf16(utf8);
  std::vector<char> ansi(wide.size() * 2 + 2);
  int n = sys_wide_to_multibyte(SysCpAnsi, wide.c_str(), -1, ansi.data(), static_cast<int>(ansi.size()));
  return n ? std::string(ansi.data()) : utf8;
}

uint32_t sys_get_full_path_name_a(const char* name, uint32_t size, char* buffer) {
  if (!name || !*name) return last_error = SysErrorFileNotFound, 0;  // as Wine answers
  std::string in = name, cwd = current_folder_ansi(), absolute;
  bool drive = in.size() >= 2 && in[1] == ':' && isalpha(static_cast<unsigned char>(in[0]));
  if (drive && in.size() >= 3 && is_sep(in[2])) {
    absolute = in;
  } else if (drive) {  // "X:name": from the current folder when it is on X, else from X's root
    bool same = toupper(static_cast<unsigned char>(cwd[0])) == toupper(static_cast<unsigned char>(in[0]));
    absolute = (same ? cwd : in.substr(0, 2)) + "\\" + in.substr(2);
  } else if (in.size() >= 2 && is_sep(in[0]) && is_sep(in[1])) {
    absolute = in;
  } else if (is_sep(in[0])) {
    absolute = cwd.substr(0, 2) + in;
  } else {
    absolute = cwd + "\\" + in;
  }
  // The root stays as it is; below it "." goes, ".." removes the component before it.
  std::string root;
  size_t pos;
  if (is_sep(absolute[0])) {  // \\server\share
    size_t server_end = absolute.find_first_of("/\\", 2);
    size_t share_end = server_end == std::string::npos ? std::string::npos : absolute.find_first_of("/\\", server_end + 1);
    pos = share_end == std::string::npos ? absolute.size() : share_end;
    root = absolute.substr(0, pos);
    std::replace(root.begin(), root.end(), '/', '\\');
  } else {
    root = absolute.substr(0, 2);
    pos = 2;
  }
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = pos; i <= absolute.size(); ++i) {
    if (i == absolute.size() || is_sep(absolute[i])) {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += absolute[i];
    }
  }
  std::string result = root + "\\";
  for (size_t i = 0; i < parts.size(); ++i) result += (i ? "\\" : "") + parts[i];
  if (!parts.empty() && is_sep(in.back())) result += "\\";
  if (result.size() + 1 > size) return static_cast<uint32_t>(result.size() + 1);
  memcpy(buffer, result.c_str(), result.size() + 1);
  return static_cast<uint32_t>(result.size());
}

SysHandle sys_find_first_file_a(const char* pattern, SysFindDataA* data) {
  std::string utf8;
  if (!ansi_to_utf8(pattern, &utf8)) return last_error = SysErrorPathNotFound, SysInvalidHandle;
  SysHandle h = mem().on ? mem_find_first(utf8) : find_first(utf8);
  if (h != SysInvalidHandle) fill(data, *find_next(h));
  return h;
}

SysHandle sys_find_first_file_w(const wchar16* pattern, SysFindDataW* data) {
  if (!pattern) return last_error = SysErrorPathNotFound, SysInvalidHandle;
  SysHandle h = mem().on ? mem_find_first(utf16_to_utf8(pattern)) : find_first(utf16_to_utf8(pattern));
  if (h != SysInvalidHandle) fill(data, *find_next(h));
  return h;
}

bool sys_find_next_file_a(SysHandle search, SysFindDataA* data) {
  const HostFoundEntry* e = find_next(search);
  if (e) fill(data, *e);
  return e != nullptr;
}

bool sys_find_next_file_w(SysHandle search, SysFindDataW* data) {
  const HostFoundEntry* e = find_next(search);
  if (e) fill(data, *e);
  return e != nullptr;
}

bool sys_find_close(SysHandle search) {
  HostSearch* s = reinterpret_cast<HostSearch*>(search);
  if (!open_searches().erase(s)) return last_error = SysErrorInvalidHandle, false;
  delete s;
  return true;
}

static const uint64_t file_time_limit = 0x8000000000000000ull;  // FILETIMEs are signed on Windows

bool sys_file_time_to_local(uint64_t utc, uint64_t* local) {
  int64_t v = static_cast<int64_t>(utc) + utc_offset_seconds() * 10000000;
  if (utc >= file_time_limit || v < 0) return last_error = SysErrorInvalidParameter, false;
  *local = static_cast<uint64_t>(v);
  return true;
}

bool sys_local_to_file_time(uint64_t local, uint64_t* utc) {
  int64_t v = static_cast<int64_t>(local) - utc_offset_seconds() * 10000000;
  if (local >= file_time_limit || v < 0) return last_error = SysErrorInvalidParameter, false;
  *utc = static_cast<uint64_t>(v);
  return true;
}

bool sys_file_time_to_system_time(uint64_t file_time, SysSystemTime* out) {
  if (file_time >= file_time_limit) return last_error = SysErrorInvalidParameter, false;
  uint64_t units_per_day = 864000000000ull;
  int64_t days = static_cast<int64_t>(file_time / units_per_day);
  uint64_t in_day = file_time % units_per_day;
  // Civil date from days since 1601-01-01 (the inverse of days_since_1601).
  int64_t z = days + 584694;
  int64_t era = z / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = yoe + era * 400 + (m <= 2);
  out->year = static_cast<uint16_t>(y);
  out->month = static_cast<uint16_t>(m);
  out->day = static_cast<uint16_t>(d);
  out->day_of_week = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  out->hour = static_cast<uint16_t>(in_day / 36000000000ull);
  out->minute = static_cast<uint16_t>(in_day / 600000000ull % 60);
  out->second = static_cast<uint16_t>(in_day / 10000000ull % 60);
  out->milliseconds = static_cast<uint16_t>(in_day / 10000ull % 1000);
  return true;
}

bool sys_system_time_to_file_time(const SysSystemTime* t, uint64_t* file_time) {
  static const uint8_t month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool valid = t->year >= 1601 && t->year <= 30827 && t->month >= 1 && t->month <= 12 && t->day >= 1 &&
               t->hour < 24 && t->minute < 60 && t->second < 60 && t->milliseconds < 1000;
  if (valid) valid = t->day <= month_days[t->month - 1] + (t->month == 2 && leap(t->year) ? 1 : 0);
  if (!valid) return last_error = SysErrorInvalidParameter, false;
  int64_t days = days_since_1601(t->year, t->month, t->day);
  *file_time = static_cast<uint64_t>(days) * 864000000000ull +
               ((t->hour * 60ull + t->minute) * 60 + t->second) * 10000000ull + t->milliseconds * 10000ull;
  return true;
}

bool sys_get_version(uint32_t* platform_id, uint32_t* major) {
  *platform_id = SysPlatformWin32Nt;  // Windows 7, as Wine answers
  *major = 6;
  return true;
}

// --- Output files of extraction ----------------------------------------------------------------
bool sys_set_end_of_file(SysHandle file) {
  if (MemHandle* m = mem_handle(file)) {
    if (!m->can_write || m->node->folder) return last_error = SysErrorAccessDenied, false;
    m->node->data.resize(static_cast<size_t>(m->pos));
    return true;
  }
  HostFile* f = lookup_file(file);
  if (!f || !f->can_write || f->is_folder) return last_error = SysErrorAccessDenied, false;
  off_t at = lseek(f->fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(f->fd, at) != 0) return last_error = errno_to_error(errno, ""), false;
  return true;
}

// MoveFileEx as Windows checks it: the source must exist and be closed, the target must not be
// open, a folder or read-only, and may exist only with replacing asked for.
static bool move_path(const std::string& from, const std::string& to, uint32_t flags) {
  struct stat src, dst;
  if (lstat(from.c_str(), &src) != 0) return last_error = errno_to_error(errno, from), false;
  if (file_is_open(id_of(src))) return last_error = 32, false;  // ERROR_SHARING_VIOLATION
  if (lstat(to.c_str(), &dst) == 0) {
    if (!(flags & SysMoveReplaceExisting)) return last_error = SysErrorAlreadyExists, false;
    if (S_ISDIR(dst.st_mode) || (attributes_of(dst) & attr_read_only)) return last_error = SysErrorAccessDenied, false;
    if (file_is_open(id_of(dst))) return last_error = 32, false;
    stored_attributes().erase(id_of(dst));
  }
  index_prepare(from);
  index_prepare(to);
  if (rename(from.c_str(), to.c_str()) != 0) return last_error = errno_to_error(errno, to), false;
  index_note(from, false);
  index_note(to, true);
  return true;
}

bool sys_move_file_a(const char* from, const char* to, uint32_t flags) {
  std::string a, b;
  if (mem().on) return to_utf8_name(from, &a) && to_utf8_name(to, &b) && mem_move(a, b, flags);
  return map_ansi(from, &a) && map_ansi(to, &b) && move_path(a, b, flags);
}

bool sys_move_file_w(const wchar16* from, const wchar16* to, uint32_t flags) {
  std::string a, b;
  if (mem().on) return to_utf8_name(from, &a) && to_utf8_name(to, &b) && mem_move(a, b, flags);
  return map_wide(from, &a) && map_wide(to, &b) && move_path(a, b, flags);
}

// --- In-memory mode -------------------------------------------------------------------------------
void host_use_memory_files(bool on) {
  if (on && !mem().on) mem_clear();
  mem().on = on;
}

void host_memory_reset() { mem_clear(); }

bool host_memory_enter(const char* path) {
  MemLookup l;
  if (!mem_resolve(path, false, &l) || !l.node || !l.node->folder) return false;
  mem().cwd = l.node;
  return true;
}
