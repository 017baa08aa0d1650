/*
 * Asks for a member's password in a modal dialog. The member's name goes in as the dialog
 * parameter and is shown at WM_INITDIALOG; OK leaves the typed text in the global typed_password,
 * and the dialog's result tells the caller whether to read it.
 */
#include "ui/password_dialog_win32.h"

#include "ui/app_values_win32.h"
#include "ui/localization_hook_win32.h"

char typed_password[SettingsPasswordSize];

namespace {

enum : int { IdPassword = 101, IdMemberName = 102 };

INT_PTR CALLBACK password_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  dialog_localization_hook(dialog, message, wparam, lparam, "GETPASSWORD1");
  if (message == WM_INITDIALOG) {
    SetDlgItemTextA(dialog, IdMemberName, reinterpret_cast<const char*>(lparam));
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wparam)) {
    case IDOK:
      // The field takes any length while typing; what is read is cut to the password's size.
      GetDlgItemTextA(dialog, IdPassword, typed_password, sizeof typed_password);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      // Cancel leaves typed_password as it was, so its content counts only together with the
      // result 1.
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int32_t run_password_dialog(HWND owner, const char* name) {
  return static_cast<int32_t>(
      DialogBoxParamA(app_instance, "GETPASSWORD1", owner, password_dialog_proc, reinterpret_cast<LPARAM>(name)));
}
