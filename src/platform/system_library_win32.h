// Libraries that the module loads by name, and the system functions it looks up at run time
// because older systems lack them. Every name is loaded from the system folder by its full path:
// a DLL planted beside a downloaded installer is never picked up.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <oleauto.h>

// LoadLibrary of <system folder>\<name>; null when it cannot be loaded.
HMODULE load_system_library(const char* name);

// The first thing the process does: restricts the loader's own search (for the DLLs that the
// system libraries pull in) to the system folder where the system offers that.
void restrict_dll_search();

// The optional functions, null when the system does not export them. Looked up here only.
typedef BOOL(WINAPI* InitCommonControlsExFn)(const INITCOMMONCONTROLSEX*);
typedef HRESULT(WINAPI* ShAutoCompleteFn)(HWND, DWORD);
typedef BSTR(WINAPI* SysAllocStringFn)(const OLECHAR*);
typedef void(WINAPI* SysFreeStringFn)(BSTR);

InitCommonControlsExFn find_init_common_controls_ex(HMODULE comctl32);
// Looked up once; a failure is remembered so that it is not repeated.
ShAutoCompleteFn find_sh_autocomplete();
// The string allocator of the automation library, for the one string the browser needs.
bool find_bstr_functions(SysAllocStringFn* alloc, SysFreeStringFn* free);
