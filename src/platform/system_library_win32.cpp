/*
 * Loads system DLLs by full path and looks up functions at run time, so callers must be ready for
 * null or false where a library or export is absent. find_sh_autocomplete and find_bstr_functions
 * keep state in static variables, and no library loaded here is freed.
 */
#include "platform/system_library_win32.h"

#include <commctrl.h>

#include "platform/str.h"

HMODULE load_system_library(const char* name) {
  // A directory of at most 259 characters, a backslash, a name of 30 and the terminator need 291
  // bytes; the buffer has 292.
  char path[MAX_PATH + 32];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || str_length(name) > 30) return nullptr;
  if (path[length - 1] != '\\') path[length++] = '\\';
  str_copy(path + length, name);
  return LoadLibraryA(path);
}

void restrict_dll_search() {
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return;
  auto set_dirs = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set_dirs) set_dirs(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

InitCommonControlsExFn find_init_common_controls_ex(HMODULE comctl32) {
  if (!comctl32) return nullptr;
  return reinterpret_cast<InitCommonControlsExFn>(
      reinterpret_cast<void*>(GetProcAddress(comctl32, "InitCommonControlsEx")));
}

ShAutoCompleteFn find_sh_autocomplete() {
  static ShAutoCompleteFn found;
  static bool looked;
  if (!looked) {
    // Set before the search, so a failed lookup is not repeated.
    looked = true;
    // The shell has normally loaded the library already; it is then not loaded a second time.
    HMODULE shlwapi = GetModuleHandleA("shlwapi.dll");
    if (!shlwapi) shlwapi = load_system_library("shlwapi.dll");
    if (shlwapi)
      found = reinterpret_cast<ShAutoCompleteFn>(reinterpret_cast<void*>(GetProcAddress(shlwapi, "SHAutoComplete")));
  }
  return found;
}

bool find_bstr_functions(SysAllocStringFn* alloc, SysFreeStringFn* free) {
  static HMODULE oleaut;
  // Only a successful load is remembered; a failed one is tried again on the next call.
  if (!oleaut) oleaut = load_system_library("oleaut32.dll");
  if (!oleaut) return false;
  *alloc = reinterpret_cast<SysAllocStringFn>(reinterpret_cast<void*>(GetProcAddress(oleaut, "SysAllocString")));
  *free = reinterpret_cast<SysFreeStringFn>(reinterpret_cast<void*>(GetProcAddress(oleaut, "SysFreeString")));
  return *alloc && *free;
}
