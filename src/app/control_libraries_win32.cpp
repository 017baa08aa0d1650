/*
 * Loads the two rich edit DLLs, registers the common control classes and fetches the shell's
 * allocator; the free function gives back the handles held in the caller's struct and the
 * allocator held in the global shell_allocator.
 */
#include "app/control_libraries_win32.h"

#include <commctrl.h>
#include <shlobj.h>

#include "platform/system_library_win32.h"
#include "ui/app_values_win32.h"

void control_libraries_load(ControlLibraries* libraries) {
  libraries->riched32 = load_system_library("riched32.dll");
  libraries->riched20 = load_system_library("riched20.dll");
  InitCommonControls();
  if (HMODULE comctl = load_system_library("comctl32.dll")) {
    // Looked up at run time: if it is not found, only the InitCommonControls registration above
    // applies.
    if (InitCommonControlsExFn init_ex = find_init_common_controls_ex(comctl)) {
      INITCOMMONCONTROLSEX classes;
      classes.dwSize = sizeof(classes);
      classes.dwICC = 0x7FF;  // list view through cool bar
      init_ex(&classes);
    }
    FreeLibrary(comctl);
  }
  // Null after a failure makes control_libraries_free skip Release.
  if (FAILED(SHGetMalloc(&shell_allocator))) shell_allocator = nullptr;
}

void control_libraries_free(ControlLibraries* libraries) {
  if (libraries->riched32) FreeLibrary(libraries->riched32);
  if (libraries->riched20) FreeLibrary(libraries->riched20);
  // Cleared handles, like the cleared allocator below, make a second call do nothing.
  libraries->riched32 = libraries->riched20 = nullptr;
  if (shell_allocator) shell_allocator->Release();
  shell_allocator = nullptr;
}
