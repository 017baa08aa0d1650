/*
 * Shows the script's license and reports whether it was accepted. The script pass leaves the text
 * in sfx_settings.license_text; on_init passes it to the HTML view and frees it, or ends the
 * dialog as accepted when there is none. OK ends the dialog with 1 and Cancel with 0.
 */
#include "ui/license_dialog_win32.h"

#include <windows.h>

#include "platform/mem.h"
#include "res/window_ids.h"
#include "script/script_pass.h"
#include "script/settings.h"
#include "ui/app_values_win32.h"
#include "ui/html_view_win32.h"
#include "ui/localization_hook_win32.h"
#include "ui/text_focus_win32.h"

namespace {

BOOL on_init(HWND dialog) {
  if (app_bitmap)
    SendDlgItemMessageA(dialog, IDC_LICENSE_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(app_bitmap));
  if (app_icon) SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(app_icon));
  run_script_pass(dialog, LicenseText);
  if (!sfx_settings.license_text) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  keep_selection_on_focus(GetDlgItem(dialog, IDC_LICENSE_TEXT));
  html_view_show(license_view, app_instance, GetDlgItem(dialog, IDC_LICENSE_TEXT), sfx_settings.license_text);
  // The settings own the text up to here; clearing the pointer keeps a later run from showing or
  // freeing it again.
  mem_free(sfx_settings.license_text);
  sfx_settings.license_text = nullptr;
  return TRUE;
}

INT_PTR CALLBACK license_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Goes first so that the hook sees the template's own texts, before on_init adds the license.
  dialog_localization_hook(dialog, message, wparam, lparam, "LICENSEDLG");
  if (message == WM_INITDIALOG) return on_init(dialog);
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wparam)) {
    case IDOK:
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool run_license_dialog() {
  return DialogBoxParamA(app_instance, "LICENSEDLG", nullptr, license_dialog_proc, 0) != 0;
}
