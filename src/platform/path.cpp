#include "platform/path.h"

#include "platform/chars.h"
#include "platform/codepage.h"
#include "platform/dbcs.h"
#include "platform/mem.h"
#include "platform/str.h"
#include "platform/wstr.h"

bool is_path_separator(uint32_t ch) { return ch == '\\' || ch == '/'; }

bool has_wildcards(const char* name, const wchar16* name_wide) {
  if (name_wide && *name_wide) return wstr_find_any(name_wide, u"*?") != nullptr;
  return name && str_find_any(name, "*?") != nullptr;
}

bool is_drive_path(const char* path) {
  uint8_t first = oem_toupper_fixed_i(static_cast<uint8_t>(path[0]));
  return first >= 'A' && first <= 'Z' && path[1] == ':';
}

char* path_root(const char* path, char* root) {
  *root = 0;
  if (is_drive_path(path)) {
    str_format(root, "%c:\\", path[0]);
  } else if (path[0] == '\\' && path[1] == '\\') {
    // Plain byte searches: server and share names of a UNC root are not scanned by characters.
    const char* server_end = str_find_char(path + 2, '\\');
    if (server_end) {
      const char* share_end = str_find_char(server_end + 1, '\\');
      uint32_t len = share_end ? static_cast<uint32_t>(share_end - path) + 1 : str_length(path);
      if (len >= PathCapacity) len = PathCapacity - 1;
      mem_copy(root, path, len);
      root[len] = 0;
    }
  }
  return root;
}

char* point_to_name(const char* path) {
  const char* name = nullptr;
  for (const char* p = path; *p; p = dbcs_next_char(p))
    if (is_path_separator(static_cast<uint8_t>(*p))) name = p + 1;
  if (name) return const_cast<char*>(name);
  bool single_byte_first = !(dbcs_table.multi_byte && dbcs_table.lead[static_cast<uint8_t>(path[0])]);
  if (path[0] && single_byte_first && path[1] == ':') return const_cast<char*>(path + 2);
  return const_cast<char*>(path);
}

wchar16* point_to_name_w(const wchar16* path) {
  const wchar16* p = path + wstr_length(path);
  while (p != path) {
    if (is_path_separator(p[-1])) return const_cast<wchar16*>(p);
    --p;
  }
  if (path[0] && path[1] == ':') return const_cast<wchar16*>(path + 2);
  return const_cast<wchar16*>(path);
}

char* last_char(const char* path) {
  const char* last = path;
  for (const char* p = path; *p; p = dbcs_next_char(p)) last = p;
  return const_cast<char*>(last);
}

char* get_ext(const char* path) { return dbcs_find_last_char(point_to_name(path), '.'); }

void set_ext(char* path, const char* ext) {
  char* dot = get_ext(path);
  if (!ext) {
    if (dot) *dot = 0;
    return;
  }
  if (dot) {
    str_copy(dot + 1, ext);
  } else {
    str_append(path, ".");
    str_append(path, ext);
  }
}

void add_slash(char* path) {
  if (*path && *last_char(path) != '\\') str_append(path, "\\");
}

void folder_part(const char* path, char* out, uint32_t size) {
  if (size == 0) return;
  uint32_t len = static_cast<uint32_t>(point_to_name(path) - path);
  if (len > size - 1) len = size - 1;
  mem_copy(out, path, len);
  out[len] = 0;
}

void remove_name(char* path) {
  char* p = point_to_name(path);
  if (p - path >= 2) {
    // A drive path keeps its root separator: C:\file gives C:\, not C:.
    bool drive_root = path[1] == ':' && p - path < 4;
    if (!drive_root) --p;  // onto the separator, which is always a single byte
  }
  *p = 0;
}

char* slashes_to_backslashes(char* src, char* dst, uint32_t size) {
  char* target = src;
  if (dst && dst != src) {
    if (str_length(src) >= size) {
      *dst = 0;
      return dst;
    }
    str_copy(dst, src);
    target = dst;
  }
  for (char* p = target; *p; p = const_cast<char*>(dbcs_next_char(p)))
    if (*p == '/') *p = '\\';
  return target;
}

wchar16* wide_slashes_to_backslashes(wchar16* src, wchar16* dst, uint32_t size) {
  wchar16* target = src;
  if (dst && dst != src) {
    if (wstr_length(src) >= size) {
      *dst = 0;
      return dst;
    }
    wstr_copy(dst, src);
    target = dst;
  }
  for (wchar16* p = target; *p; ++p)
    if (*p == '/') *p = '\\';
  return target;
}

wchar16* to_wide_path(const char* name, const wchar16* name_wide, wchar16* out) {
  if (name_wide && *name_wide) {
    if (name_wide != out) {
      wstr_copy_n(out, name_wide, PathCapacity - 1);
      out[PathCapacity - 1] = 0;
    }
  } else if (!ansi_to_wide(name, out, PathCapacity)) {
    *out = 0;
  }
  return out;
}

// Skips a drive or UNC prefix and then a run of separators and dots; returns where the remaining
// path starts (unchanged when nothing could be skipped).
static const char* skip_unsafe_prefix(const char* s) {
  const char* p = s;
  if (p[0] && p[1] == ':') {
    p += 2;
  } else if (p[0] == '\\' && p[1] == '\\') {
    // Plain byte searches, as for path_root.
    const char* server_end = str_find_char(p + 2, '\\');
    const char* share_end = server_end ? str_find_char(server_end + 1, '\\') : nullptr;
    if (share_end) p = share_end + 1;
  }
  const char* start = p;
  for (const char* q = p; *q == '.' || is_path_separator(static_cast<uint8_t>(*q)); ++q)
    if (is_path_separator(static_cast<uint8_t>(*q))) start = q + 1;
  return start;
}

const char* strip_unsafe_path(const char* name, char* out) {
  const char* start = name;
  // Every byte is looked at: a separator, "..", separator sequence anywhere drops all before it.
  for (const char* p = name; *p; ++p) {
    if (is_path_separator(static_cast<uint8_t>(p[0])) && p[1] == '.' && p[2] == '.' &&
        is_path_separator(static_cast<uint8_t>(p[3])))
      start = p + 4;
  }
  while (*start) {
    const char* next = skip_unsafe_prefix(start);
    if (next == start) break;
    start = next;
  }
  if (start[0] == '.' && start[1] == '.' && start[2] == 0) start += 2;
  if (out) {
    char copy[PathCapacity];
    str_copy_safe(copy, start, PathCapacity);
    str_copy(out, copy);
  }
  return start;
}
