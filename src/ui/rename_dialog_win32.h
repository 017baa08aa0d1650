// RENAMEDLG: the name an extracted file gets instead of replacing an existing one.
#pragma once

#include <windows.h>
#include <stdint.h>

// Runs the dialog modally over `owner` on the caller's 1,024-byte name buffer, which starts as the
// present name. 1 after OK: the buffer holds the new name, at most 79 characters. 0 after Cancel
// (the buffer is unchanged); -1 when the dialog could not be shown.
int32_t run_rename_dialog(HWND owner, char* name);
