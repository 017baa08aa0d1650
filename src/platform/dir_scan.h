// Directory search: looking up one path (find_entry) and listing the entries matching a mask whose
// last component may hold "*" and "?" (DirScanner). No messages: a missing folder or an unreadable
// path simply yields nothing. On the NT family the search runs with UTF-16 names and `name` holds
// the ANSI conversion of the found name.
#pragma once

#include <stdint.h>

#include "platform/calendar_time.h"
#include "platform/path.h"
#include "platform/sys.h"

struct DirEntry {
  // Full path: the folder part of the mask or looked-up path, then the name found. A combination
  // that would not fit 1,023 characters is cut at the capacity.
  char name[PathCapacity];
  uint64_t size;
  uint32_t attributes;
  bool is_folder;      // set by find_entry and next_entry, not by search_step
  CalendarTime mtime;  // last write, local time

  DirEntry() : size(0), attributes(0), is_folder(false) {
    name[0] = 0;
    mtime.clear();
  }
};

// One FindFirstFile (handle SysInvalidHandle) or FindNextFile step. Returns the search handle, or
// SysInvalidHandle when nothing (more) was found; the entry is then unchanged.
SysHandle search_step(SysHandle handle, const char* pattern, const wchar16* pattern_wide, DirEntry* entry);
// False without a system call when the path holds "*" or "?" (the UTF-16 path is tested when given
// and not empty). The search is closed before returning.
bool find_entry(const char* path, const wchar16* path_wide, DirEntry* entry);

class DirScanner {
 public:
  DirScanner();
  // Copies the mask; mask_wide becomes its UTF-16 conversion unless the owner set mask_wide itself.
  void set_mask(const char* mask);
  // The next entry, never "." or ".."; false when there is none (more) or the mask is empty.
  bool next_entry(DirEntry* entry);
  void close_scan();  // the owner calls it once after its last next_entry

  char mask[PathCapacity];
  wchar16 mask_wide[PathCapacity];
  bool first_call;
  SysHandle find_handle;
  bool wide_from_mask;  // mask_wide was derived from an earlier set_mask, not set by the owner
};
