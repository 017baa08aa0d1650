#include <windows.h>

#include "script/delete_matching_win32.h"
#include "platform/dir_scan.h"
#include "platform/file_system.h"
#include "platform/str.h"
#include "script/delete_rules.h"
#include "script/shell_delete_win32.h"

namespace {

// A file that cannot be deleted (in use) goes aside, and on the NT family away at the next start.
void move_aside(const char* name) {
  char aside[PathCapacity];
  if (!locked_file_aside_name(name, aside)) return;
  if (!MoveFileA(name, aside)) return;
  if (os_nt_version() != 0) MoveFileExA(aside, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

void delete_matching(const char* value) {
  if (!delete_value_stays_inside(value)) return;
  char current[PathCapacity];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  if (length == 0 || length >= sizeof current) return;
  char mask[PathCapacity];
  str_copy(mask, current);
  add_slash(mask);
  if (str_length(mask) + str_length(value) >= PathCapacity) return;
  str_append(mask, value);

  DirScanner scan;
  scan.set_mask(mask);
  DirEntry entry;
  while (scan.next_entry(&entry)) {
    clear_attributes(entry.name, nullptr);
    if (entry.is_folder) {
      // On Windows NT 4.0 folders stay: the shell's delete operation is not used there.
      if (os_nt_version() == 4) continue;
      if (delete_refuses_folder(current, value)) break;
      shell_delete_tree(entry.name);
      continue;
    }
    if (!file_exists(entry.name, nullptr)) continue;
    if (delete_file(entry.name, nullptr)) continue;
    move_aside(entry.name);
  }
  scan.close_scan();
}
