// The process-wide values that the entry sets up before the start dialog and that every window
// reads: the module's own path (it is also the archive), its instance, icon and picture, the
// shell's allocator and the two HTML views.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "platform/path.h"
#include "platform/sys.h"
#include "script/actions.h"

struct HtmlView;

// STARTDLG while it exists, else null (main_dialog, script/actions.h, as a window handle).
inline HWND start_dialog_window() { return static_cast<HWND>(main_dialog); }

extern char module_path[PathCapacity];
extern wchar16 module_path_wide[PathCapacity];  // empty outside the NT family
extern HINSTANCE app_instance;
extern HICON app_icon;                // icon group 100; shared, never destroyed
extern HBITMAP app_bitmap;            // bitmap 101, or null
extern IMalloc* shell_allocator;      // frees the folder browser's item lists
extern HtmlView* start_view;          // valid only while the dialogs run
extern HtmlView* license_view;
