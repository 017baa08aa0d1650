// The point where every dialog procedure hands each message first, with its template name, so
// that a translation block can translate, rescale and mirror the dialog before the procedure
// fills it. The module without a translation block leaves every dialog as its template made it.
#pragma once

#include <windows.h>

void dialog_localization_hook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, const char* name);
// Translates the caption and every control text of `dialog` and applies the size value.
void localize_dialog(HWND dialog, const char* name);
// Mirrors the dialog when the catalog is right to left.
void catalog_apply_rtl(HWND dialog);
// Loads the translation block of the module file, then the "RTL" dialog resource's direction.
void catalog_load_module(const char* module_path, HINSTANCE instance);
