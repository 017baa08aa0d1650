// REPLACEFILEDLG: an existing file and the member that would replace it, each with its icon,
// size and modification time, and the six answers.
#pragma once

#include <windows.h>
#include <stdint.h>

enum ReplaceResult : int32_t {
  ReplaceResultYes = 1,
  ReplaceResultNo = 2,
  ReplaceResultYesAll = 3,
  ReplaceResultRename = 4,
  ReplaceResultCancel = 5,  // also Escape and the close box
  ReplaceResultNoAll = 6,
};

// Runs the dialog modally over `owner` for the existing file `path`; the member is described by
// its size and MS-DOS date-time (date in the high 16 bits, local time). Returns a ReplaceResult,
// or 0 or -1 when the dialog could not be shown.
int32_t run_replace_dialog(HWND owner, const char* path, uint64_t member_size, uint32_t member_date_time);
