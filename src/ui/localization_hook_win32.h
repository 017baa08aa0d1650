// The point where every dialog procedure hands each message first, with its template name, so
// that a translation block can translate, rescale and mirror the dialog before the procedure
// fills it. The module without a translation block leaves every dialog as its template made it.
#pragma once

#include <windows.h>

void dialog_localization_hook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, const char* name);
