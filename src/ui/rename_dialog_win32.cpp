/*
 * Lets the user edit a file's new name in the caller's own buffer. The buffer's address comes in
 * as the dialog parameter, is kept in DWLP_USER and is fetched again at OK, so the buffer must
 * stay valid for the whole modal run.
 */
#include "ui/rename_dialog_win32.h"

#include "ui/app_values_win32.h"
#include "ui/localization_hook_win32.h"

namespace {

enum : int { IdPresentName = 101, IdNewName = 102 };
// The limit applies to reading only: an 85-character name is shown whole, but OK brings back its
// first 79 characters.
enum : int { NewNameLimit = 80 };  // characters read back, terminator included

INT_PTR CALLBACK rename_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  dialog_localization_hook(dialog, message, wparam, lparam, "RENAMEDLG");
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lparam);
    const char* name = reinterpret_cast<const char*>(lparam);
    SetDlgItemTextA(dialog, IdPresentName, name);
    SetDlgItemTextA(dialog, IdNewName, name);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wparam)) {
    case IDOK: {
      char* name = reinterpret_cast<char*>(GetWindowLongPtrA(dialog, DWLP_USER));
      GetDlgItemTextA(dialog, IdNewName, name, NewNameLimit);
      EndDialog(dialog, 1);
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int32_t run_rename_dialog(HWND owner, char* name) {
  return static_cast<int32_t>(
      DialogBoxParamA(app_instance, "RENAMEDLG", owner, rename_dialog_proc, reinterpret_cast<LPARAM>(name)));
}
