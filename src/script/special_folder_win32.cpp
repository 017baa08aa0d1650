#include <windows.h>
#include <shlobj.h>

#include "script/special_folder_win32.h"

void special_folder_path(char* path, int folder_id) {
  path[0] = 0;
  LPITEMIDLIST items = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, folder_id, &items) != S_OK || !items) return;
  if (!SHGetPathFromIDListA(items, path)) path[0] = 0;
  // The item list comes from the shell's allocator, which is the COM task allocator.
  CoTaskMemFree(items);
}
