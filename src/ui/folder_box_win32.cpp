/*
 * Asks the user for a folder through the shell's browser dialog and turns on path completion for
 * an edit field. The two functions share no state, and completion is skipped silently where the
 * system does not offer it.
 */
#include "ui/folder_box_win32.h"

#include <shlobj.h>

#include "platform/system_library_win32.h"
#include "ui/app_values_win32.h"

static const DWORD AutocompleteFileSystem = 0x10;  // SHACF_FILESYS_ONLY

bool choose_folder(HWND owner, const char* title, char* path) {
  BROWSEINFOA info = {};
  char display[MAX_PATH];
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  if (!item) return false;
  // The shell writes at most MAX_PATH characters here, well inside the caller's buffer.
  bool ok = SHGetPathFromIDListA(item, path) != FALSE;
  // The item list belongs to the caller, and the path must be read from it before it is freed.
  if (shell_allocator) shell_allocator->Free(item);
  return ok;
}

void attach_autocomplete(HWND combo) {
  OSVERSIONINFOA version;
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion < 5)
    return;
  ShAutoCompleteFn autocomplete = find_sh_autocomplete();
  if (!autocomplete) return;
  HWND edit = combo;
  char name[16];
  // The handle may be the edit field itself; otherwise its first direct child of class EDIT is
  // used.
  if (!GetClassNameA(combo, name, sizeof(name)) || lstrcmpiA(name, "EDIT") != 0)
    edit = FindWindowExA(combo, nullptr, "EDIT", nullptr);
  if (edit) autocomplete(edit, AutocompleteFileSystem);
}
