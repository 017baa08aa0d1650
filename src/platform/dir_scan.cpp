/*
 * Finds directory entries one system search step at a time. search_step starts or continues a
 * search, picks the UTF-16 or ANSI calls by system version, and fills the entry with the found
 * name joined to the pattern's folder. find_entry takes a single step and closes the search, while
 * DirScanner keeps the handle and first_call between steps, so set_mask comes before next_entry
 * and close_scan ends the listing.
 */
#include "platform/dir_scan.h"

#include "platform/codepage.h"
#include "platform/dbcs.h"
#include "platform/file_system.h"
#include "platform/mem.h"
#include "platform/str.h"
#include "platform/wstr.h"

// Folder part of `pattern` (everything up to its file-name part) followed by `found`, cut so that
// it fits PathCapacity units with the terminator.
static void join_wide(const wchar16* pattern, const wchar16* found, wchar16* out) {
  // The system returns bare names, so the folder has to come from the pattern: C:\a\*.txt and a
  // found b.txt give C:\a\b.txt.
  uint32_t folder = static_cast<uint32_t>(point_to_name_w(pattern) - pattern);
  if (folder > PathCapacity - 1) folder = PathCapacity - 1;
  mem_copy(out, pattern, folder * sizeof(wchar16));
  uint32_t i = folder;
  for (const wchar16* p = found; *p && i < PathCapacity - 1; ++p) out[i++] = *p;
  out[i] = 0;
}

// Copies at most PathCapacity - 1 bytes of `src` into `dst`, never splitting a double-byte character.
static void copy_cut(char* dst, const char* src) {
  const char* end = src;
  // `end` moves only past whole characters that still fit: a two-byte character starting at offset
  // 1,022 would end at 1,024, above the limit of 1,023, and is dropped.
  for (const char* p = src; *p; p = dbcs_next_char(p)) {
    const char* next = dbcs_next_char(p);
    if (next - src > static_cast<int32_t>(PathCapacity - 1)) break;
    end = next;
  }
  uint32_t len = static_cast<uint32_t>(end - src);
  mem_move(dst, src, len);
  dst[len] = 0;
}

static void fill_entry(DirEntry* entry, uint64_t size, uint32_t attributes, uint64_t last_write) {
  entry->size = size;
  entry->attributes = attributes;
  entry->mtime.from_file_time(last_write);
}

SysHandle search_step(SysHandle handle, const char* pattern, const wchar16* pattern_wide, DirEntry* entry) {
  if (os_nt_version() != 0) {
    wchar16 wide[PathCapacity];
    to_wide_path(pattern, pattern_wide, wide);
    SysFindDataW data;
    SysHandle h = handle;
    if (h == SysInvalidHandle) {
      h = sys_find_first_file_w(wide, &data);
      if (h == SysInvalidHandle) return SysInvalidHandle;
    } else if (!sys_find_next_file_w(h, &data)) {
      // The search handle is still open here; the invalid result only says that nothing more was
      // found, and closing is left to the holder of the handle.
      return SysInvalidHandle;
    }
    // Guarantees a terminator within the first 260 units, so the join below cannot run past the
    // name.
    data.name[259] = 0;
    wchar16 full[PathCapacity];
    join_wide(wide, data.name, full);
    // Double-byte code pages may need up to two bytes a unit: convert with room, then cut.
    char ansi[PathCapacity * 2];
    if (!wide_to_ansi(full, ansi, sizeof(ansi))) ansi[0] = 0;
    copy_cut(entry->name, ansi);
    fill_entry(entry, data.size, data.attributes, data.last_write_time);
    return h;
  }
  char narrow[PathCapacity];
  // The 8-bit pattern wins when both are given. The UTF-16 one is converted only when the other is
  // null or empty, and a failed conversion leaves an empty pattern.
  if (pattern && pattern[0]) {
    str_copy_safe(narrow, pattern, PathCapacity);
  } else if (!pattern_wide || !wide_to_ansi(pattern_wide, narrow, PathCapacity)) {
    narrow[0] = 0;
  }
  SysFindDataA data;
  SysHandle h = handle;
  if (h == SysInvalidHandle) {
    h = sys_find_first_file_a(narrow, &data);
    if (h == SysInvalidHandle) return SysInvalidHandle;
  } else if (!sys_find_next_file_a(h, &data)) {
    return SysInvalidHandle;
  }
  data.name[259] = 0;
  // Twice the capacity holds the longest folder, 1,023 bytes, plus a name of 259, so the join
  // needs no bounds check; copy_cut trims the result afterwards.
  char full[PathCapacity * 2];
  uint32_t folder = static_cast<uint32_t>(point_to_name(narrow) - narrow);
  mem_copy(full, narrow, folder);
  str_copy(full + folder, data.name);
  copy_cut(entry->name, full);
  fill_entry(entry, data.size, data.attributes, data.last_write_time);
  return h;
}

bool find_entry(const char* path, const wchar16* path_wide, DirEntry* entry) {
  // With a wildcard the search would return some matching entry instead of the one named.
  if (has_wildcards(path, path_wide)) return false;
  SysHandle h = search_step(SysInvalidHandle, path, path_wide, entry);
  if (h == SysInvalidHandle) return false;
  sys_find_close(h);
  entry->is_folder = is_folder_attributes(entry->attributes);
  return true;
}

DirScanner::DirScanner() : first_call(true), find_handle(SysInvalidHandle), wide_from_mask(false) {
  mask[0] = 0;
  mask_wide[0] = 0;
}

void DirScanner::set_mask(const char* new_mask) {
  close_scan();  // a scanner given a second mask must not lose the open search
  str_copy_safe(mask, new_mask, PathCapacity);
  // A UTF-16 mask that the owner set stays; one derived from an earlier mask follows the new one.
  if (!mask_wide[0] || wide_from_mask) {
    if (!ansi_to_wide(mask, mask_wide, PathCapacity)) mask_wide[0] = 0;
    wide_from_mask = true;
  }
  first_call = true;
}

bool DirScanner::next_entry(DirEntry* entry) {
  if (!mask[0]) return false;
  for (;;) {
    SysHandle h;
    if (first_call) {
      h = search_step(SysInvalidHandle, mask, mask_wide, entry);
      find_handle = h;
    } else {
      // The result is not stored in find_handle: at the end of the listing it is invalid, and
      // close_scan still needs the open handle.
      h = search_step(find_handle, mask, mask_wide, entry);
    }
    if (h == SysInvalidHandle) return false;
    entry->is_folder = is_folder_attributes(entry->attributes);
    // Cleared only after a step that found something, so a scan whose first search failed starts a
    // new search on the next call.
    first_call = false;
    const char* found = point_to_name(entry->name);
    // str_equal gives 0 for equal strings, in the manner of strcmp.
    if (str_equal(found, ".") == 0 || str_equal(found, "..") == 0) continue;
    return true;
  }
}

void DirScanner::close_scan() {
  if (find_handle != SysInvalidHandle) sys_find_close(find_handle);
  find_handle = SysInvalidHandle;
}
