// The start dialog's destination box: the shell's folder browser behind Browse, and file-system
// auto-completion in the box's edit field.
#pragma once

#include <windows.h>

// True when the user chose a file-system folder; `path` (1,024 bytes) then holds it.
bool choose_folder(HWND owner, const char* title, char* path);
// NT 5 and later only; does nothing where the shell lacks auto-completion.
void attach_autocomplete(HWND combo);
