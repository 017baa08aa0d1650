#include "ui/localization_hook_win32.h"

// The translation block's loader and the dialog rewriting join here; until a module carries a
// block there is nothing to apply.
void dialog_localization_hook(HWND, UINT, WPARAM, LPARAM, const char*) {}
