/*
 * Shows an existing file beside the member that would replace it and turns the pressed button into
 * a ReplaceResult. run_replace_dialog leaves the member's size and time in file-wide variables,
 * and on_init joins them with what it finds on disk. The icon loaded there belongs to the dialog
 * until replace_dialog_proc destroys it, just before the dialog ends.
 */
#include "ui/replace_dialog_win32.h"

#include <shellapi.h>

#include "platform/message_text.h"
#include "platform/path.h"
#include "platform/str.h"
#include "res/message_ids.h"
#include "ui/app_values_win32.h"
#include "ui/format_number_win32.h"
#include "ui/localization_hook_win32.h"

namespace {

enum : int {
  IdName = 101,
  IdIconExisting = 102,
  IdIconMember = 103,
  IdSizeExisting = 104,
  IdSizeMember = 105,
  IdTimeExisting = 106,
  IdTimeMember = 107,
  IdYes = 108,
  IdNo = 109,
  IdRename = 110,
  IdYesAll = 111,
  IdNoAll = 112,
  IdCancel = 113,
};

// The member as run_replace_dialog was given it; the dialog parameter carries only the path.
uint64_t member_size;
uint32_t member_date_time;

// "modified on <date> <time>": the user's short date and the time without seconds.
void show_time(HWND dialog, int id, const SYSTEMTIME& when) {
  char date[50], time[50], line[1024];
  // After a failed call the buffer may hold anything, so it is made an empty string before
  // str_format reads it.
  if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, date, sizeof date) <= 0) date[0] = 0;
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &when, nullptr, time, sizeof time) <= 0) time[0] = 0;
  str_format(line, "%s %s %s", message_text(MsgModifiedOn), date, time);
  SetDlgItemTextA(dialog, id, line);
}

// "<size> bytes" with the digits grouped for the user's locale.
void show_size(HWND dialog, int id, uint64_t size) {
  char number[50], line[1024];
  format_number(size, number, sizeof number);
  str_format(line, "%s %s", number, message_text(MsgBytes));
  SetDlgItemTextA(dialog, id, line);
}

BOOL on_init(HWND dialog, const char* given) {
  char path[PathCapacity];
  // A copy, so that the caller's name keeps its slashes; the shell lookup below wants backslashes.
  str_copy_safe(path, given, sizeof path);
  slashes_to_backslashes(path, nullptr, sizeof path);
  SetDlgItemTextA(dialog, IdName, path);
  SHFILEINFOA info;
  info.hIcon = nullptr;
  // An icon obtained with SHGFI_ICON has to be destroyed by the caller; null stands for none.
  if (!SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_ICON)) info.hIcon = nullptr;
  if (info.hIcon) SendDlgItemMessageA(dialog, IdIconExisting, STM_SETICON, reinterpret_cast<WPARAM>(info.hIcon), 0);
  // The file may have gone since the engine looked: then the dialog shows only its name and icon.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return TRUE;
  FindClose(search);
  bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  FILETIME local;
  SYSTEMTIME when;
  // The time from the search is UTC and has to become local time before it is split into date and
  // hours.
  if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &when))
    show_time(dialog, IdTimeExisting, when);
  // A folder gets no size. The two halves form one number: for 5 GiB, high 1 and low 1073741824
  // give 4294967296 + 1073741824 = 5368709120.
  if (!folder) show_size(dialog, IdSizeExisting, (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
  if (info.hIcon) SendDlgItemMessageA(dialog, IdIconMember, STM_SETICON, reinterpret_cast<WPARAM>(info.hIcon), 0);
  // The member's time is local time already: no time-zone conversion.
  FILETIME stored;
  // The date is in the high word and the time in the low one: 0x586F73C0 splits into 0x586F, 15
  // March 2024, and 0x73C0, 14:30. If the conversion fails, the control keeps its text.
  if (DosDateTimeToFileTime(static_cast<WORD>(member_date_time >> 16), static_cast<WORD>(member_date_time & 0xFFFF),
                            &stored) &&
      FileTimeToSystemTime(&stored, &when))
    show_time(dialog, IdTimeMember, when);
  // A zero size is left out only beside a folder; an empty member that would replace a file still
  // shows 0.
  if (!folder || member_size) show_size(dialog, IdSizeMember, member_size);
  return TRUE;
}

int32_t result_of(int id) {
  switch (id) {
    case IdYes: return ReplaceResultYes;
    case IdNo: return ReplaceResultNo;
    case IdYesAll: return ReplaceResultYesAll;
    case IdRename: return ReplaceResultRename;
    case IdCancel:
    case IDCANCEL: return ReplaceResultCancel;
    case IdNoAll: return ReplaceResultNoAll;
    // 0 marks a control that is no answer; the procedure then leaves the dialog open.
    default: return 0;
  }
}

INT_PTR CALLBACK replace_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  dialog_localization_hook(dialog, message, wparam, lparam, "REPLACEFILEDLG");
  if (message == WM_INITDIALOG) return on_init(dialog, reinterpret_cast<const char*>(lparam));
  if (message != WM_COMMAND) return FALSE;
  int32_t result = result_of(LOWORD(wparam));
  if (!result) return FALSE;
  // Control 103 shows the same icon: it is destroyed once, through 102.
  HICON icon = reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, IdIconExisting, STM_GETICON, 0, 0));
  if (icon) {
    // Both controls let go of the icon first, so that neither can paint a destroyed handle.
    SendDlgItemMessageA(dialog, IdIconExisting, STM_SETICON, 0, 0);
    SendDlgItemMessageA(dialog, IdIconMember, STM_SETICON, 0, 0);
    DestroyIcon(icon);
  }
  EndDialog(dialog, result);
  return TRUE;
}

}  // namespace

int32_t run_replace_dialog(HWND owner, const char* path, uint64_t size, uint32_t date_time) {
  // Set before the call, because WM_INITDIALOG arrives while DialogBoxParamA runs. There is one
  // pair of variables, so only one such dialog may be starting at a time.
  member_size = size;
  member_date_time = date_time;
  return static_cast<int32_t>(DialogBoxParamA(app_instance, "REPLACEFILEDLG", owner, replace_dialog_proc,
                                              reinterpret_cast<LPARAM>(path)));
}
