/*
 * Runs the start dialog from its setup to its end. on_init puts the rich edit in place, reads the
 * script and runs its text, license and temporary-folder passes; a silent mode then triggers
 * Install by itself. on_install hands the work to run_install and decides whether the dialog ends
 * or stays with a Close button. start_state and stop_state connect these handlers with on_cancel
 * and with finish_start_dialog_after_fatal, which runs its own message loop until the dialog is
 * closed.
 */
#include "ui/start_dialog_win32.h"

#include <richedit.h>

#include "platform/exit_status.h"
#include "platform/mem.h"
#include "platform/str.h"
#include "res/message_ids.h"
#include "res/window_ids.h"
#include "script/install_steps.h"
#include "script/script_pass.h"
#include "script/script_text.h"
#include "script/settings.h"
#include "ui/app_values_win32.h"
#include "ui/folder_box_win32.h"
#include "ui/html_view_win32.h"
#include "zip/info_log.h"
#include "ui/info_log_win32.h"
#include "ui/install_flow.h"
#include "ui/license_dialog_win32.h"
#include "ui/localization_hook_win32.h"
#include "ui/text_focus_win32.h"
#include "platform/message_text.h"
#include "zip/stop_state.h"

StartDialogState start_state;

namespace {

const DWORD RichEditStyle = 0x50A10844;  // child, visible, border, vscroll, tabstop, read-only, auto-vscroll, multi-line
const LPARAM LogTextLimit = 4194304;     // characters

void enable_item(HWND dialog, int id, bool enable) { EnableWindow(GetDlgItem(dialog, id), enable); }

// The template's edit control gives way to a rich edit at the same place with the same id, so
// that the log can show bold red lines; without a rich edit library the edit stays.
void replace_text_area(HWND dialog) {
  HWND old = GetDlgItem(dialog, IDC_START_TEXT);
  RECT r;
  GetWindowRect(old, &r);
  // Both corners go in one call, which lets the system keep left and right in order when the
  // dialog is mirrored.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // The edit gives up its id before the new control takes it and gets it back if the creation
  // fails, so that GetDlgItem below finds the right one either way.
  SetWindowLongPtrA(old, GWLP_ID, 0);
  HWND rich = CreateWindowExA(0, "RichEdit", "", RichEditStyle, r.left, r.top, r.right - r.left + 1,
                              r.bottom - r.top + 1, dialog, reinterpret_cast<HMENU>(IDC_START_TEXT), app_instance,
                              nullptr);
  if (rich) {
    // Puts the new control at the old one's place in the tab order, which works only while the old
    // one still exists.
    SetWindowPos(rich, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
    DestroyWindow(old);
    LRESULT font = SendMessageA(dialog, WM_GETFONT, 0, 0);
    if (font) SendMessageA(rich, WM_SETFONT, static_cast<WPARAM>(font), 0);
    SendMessageA(rich, EM_EXLIMITTEXT, 0, LogTextLimit);
  } else {
    SetWindowLongPtrA(old, GWLP_ID, IDC_START_TEXT);
  }
  start_state.text_control = GetDlgItem(dialog, IDC_START_TEXT);
  keep_selection_on_focus(start_state.text_control);
}

void show_introduction() {
  // Each id has room for its leading space and a full message buffer, so the joined text fits with
  // its terminator.
  char text[(MsgIntroLast - MsgIntroFirst + 1) * (MessageBufferSize + 1)];
  char* end = text;
  for (uint32_t id = MsgIntroFirst; id <= MsgIntroLast; ++id) {
    *end++ = ' ';
    end = str_copy(end, message_text(id));
  }
  if (sfx_settings.silent == 0) html_view_show(start_view, app_instance, start_state.text_control, text);
}

BOOL on_init(HWND dialog) {
  main_dialog = dialog;
  if (app_icon) SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(app_icon));
  if (app_bitmap)
    SendDlgItemMessageA(dialog, IDC_START_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(app_bitmap));
  replace_text_area(dialog);

  char folder[PathCapacity];
  folder[0] = 0;
  GetCurrentDirectoryA(PathCapacity, folder);
  HWND combo = GetDlgItem(dialog, IDC_START_FOLDER);
  SetWindowTextA(combo, sfx_settings.dest_override[0] ? sfx_settings.dest_override : folder);
  attach_autocomplete(combo);

  log_started = false;
  read_script_text(module_path);
  bool script = sfx_settings.script_length > 0;
  if (script) run_script_pass(dialog, EarlyFlags);
  // A line logged while the script was read or its early flags were handled has set log_started;
  // the introduction would then hide it.
  if (!log_started) show_introduction();
  if (script) {
    run_script_pass(dialog, ShowText);
    if (sfx_settings.text_html && sfx_settings.silent == 0)
      html_view_show(start_view, app_instance, start_state.text_control, sfx_settings.text_html);
    // Released in the silent modes too, where the text has not been shown.
    release_text_html();
    // Only level 1 skips the license. A refusal ends the dialog before the temporary-folder pass
    // and before Install can start.
    if (sfx_settings.silent != 1 && !run_license_dialog()) {
      stop_state = StopRequested;
      EndDialog(dialog, 1);
      return TRUE;
    }
    run_script_pass(dialog, TempFolder);
  }
  if (sfx_settings.silent == 2) enable_item(dialog, IDC_START_FOLDER, false);
  // A disabled folder box still gives its text to on_install, so the destination is read the same
  // way in these modes.
  if (sfx_settings.temp_mode) {
    enable_item(dialog, IDC_START_BROWSE, false);
    enable_item(dialog, IDC_START_FOLDER, false);
  }
  if (sfx_settings.silent != 0 && stop_state == StopRunning) {
    // Level 1 installs before the dialog has ever been shown; the others once it is on screen.
    if (sfx_settings.silent == 1) {
      SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
  }
  // With fatal_finish set, the button no longer installs: on_install returns before it reaches
  // run_install.
  if (start_state.fatal_finish) SetDlgItemTextA(dialog, IDOK, message_text(MsgClose));
  return TRUE;
}

void prepare_log(ScriptWindow window) {
  HWND text = start_state.text_control;
  // Once errors have been logged the text stays, so that they can still be read after Install is
  // pressed.
  if (info_log.error_count == 0) {
    SendMessageA(text, EM_SETSEL, 0, -1);
    SendMessageA(text, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  }
  SetFocus(text);
}

void set_extracting(ScriptWindow window, bool extracting) {
  HWND dialog = static_cast<HWND>(window);
  if (extracting) {
    start_state.extracting = true;
    enable_item(dialog, IDC_START_BROWSE, false);
    enable_item(dialog, IDC_START_FOLDER, false);
    enable_item(dialog, IDOK, false);
  } else {
    // Browse and the folder box stay disabled after a run; the button comes back because it may
    // have to serve as Close.
    enable_item(dialog, IDOK, true);
    start_state.extracting = false;
  }
}

uint32_t final_message_id() {
  switch (exit_status.code) {
    case CreateFailure:
      return MsgSomeNotCreated;
    case Corrupt:
      return MsgSomeCorrupt;
    default:
      return MsgErrorsEncountered;
  }
}

// One button both installs and closes: once finished or fatal_finish is set, it only ends the
// dialog. After a run the dialog stays open just for errors without a stop request; a clean or
// cancelled run ends it.
void on_install(HWND dialog) {
  char destination[PathCapacity];
  destination[0] = 0;
  GetDlgItemTextA(dialog, IDC_START_FOLDER, destination, PathCapacity);
  if (start_state.finished || start_state.fatal_finish) {
    // The loop in finish_start_dialog_after_fatal waits for this value; EndDialog alone would not
    // end it.
    if (start_state.fatal_finish) stop_state = StopClosing;
    EndDialog(dialog, 1);
    return;
  }
  const InstallWindow window = {prepare_log, set_extracting};
  // The destination check has already ended the dialog here, so nothing more may be done with it.
  if (run_install(dialog, destination, module_path, module_path_wide, window) == InstallDialogEnded) return;
  if (info_log.error_count > 0 && stop_state == StopRunning) {
    start_state.finished = true;
    SetDlgItemTextA(dialog, IDOK, message_text(MsgClose));
    // Both texts are copied: the box's text and caption come from the rotating buffers.
    char text[MessageBufferSize], caption[MessageBufferSize];
    str_copy_safe(text, message_text(final_message_id()), sizeof(text));
    str_copy_safe(caption, message_text(MsgError), sizeof(caption));
    MessageBoxA(dialog, text, caption, MB_OK | MB_ICONWARNING);
    return;
  }
  EndDialog(dialog, 1);
}

void on_cancel(HWND dialog) {
  if (start_state.extracting) {
    stop_state = StopRequested;
    // With errors shown the dialog stays: the Install steps end it once the engine has stopped.
    if (info_log.error_count != 0) return;
  }
  // An extraction without errors comes here as well, and StopRequested is replaced. Neither value
  // is StopRunning, so run_install leaves out the setup programs.
  stop_state = StopClosing;
  EndDialog(dialog, 0);
}

void on_browse(HWND dialog) {
  char folder[PathCapacity];
  char title[MessageBufferSize];
  // Copied because message_text hands out rotating buffers, which further calls could reuse while
  // the folder window is open.
  str_copy_safe(title, message_text(MsgSelectFolder), sizeof(title));
  if (choose_folder(dialog, title, folder)) SetDlgItemTextA(dialog, IDC_START_FOLDER, folder);
}

INT_PTR CALLBACK start_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  dialog_localization_hook(dialog, message, wparam, lparam, "STARTDLG");
  if (message == WM_INITDIALOG) return on_init(dialog);
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wparam)) {
    case IDOK:
      on_install(dialog);
      return TRUE;
    case IDCANCEL:
      on_cancel(dialog);
      return TRUE;
    case IDC_START_BROWSE:
      on_browse(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void run_start_dialog() {
  // The dialog's result is not used; how the run went stays in stop_state, exit_status and
  // info_log.
  DialogBoxParamA(app_instance, "STARTDLG", nullptr, start_dialog_proc, 0);
}

void finish_start_dialog_after_fatal() {
  HWND dialog = start_dialog_window();
  start_state.finished = true;
  if (dialog) {
    SetDlgItemTextA(dialog, IDOK, message_text(MsgClose));
    // The extraction had disabled it; "Close" must be pressable.
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  }
  // If this stayed set, on_cancel would return early while errors are shown, and the loop below
  // would never see StopClosing.
  start_state.extracting = false;
  start_state.fatal_finish = true;
  if (dialog) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    // Without a script and without a logged line there is nothing to read, so the button is
    // pressed from here: on_install sees fatal_finish, sets StopClosing, and the loop is not
    // entered.
    if (sfx_settings.script_length == 0 && !log_started) SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    while (stop_state != StopClosing) {
      // The pump never waits; between messages the thread sleeps until input is there.
      MSG msg;
      // MWMO_INPUTAVAILABLE also ends the wait for input that an earlier peek has already seen,
      // which would otherwise be slept over.
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      pump_one_message();
    }
  }
  // Comes after the loop, so the folder remains until the dialog is closed; it is removed without
  // a dialog too.
  if (sfx_settings.temp_mode && install_steps.remove_temp_folder) install_steps.remove_temp_folder();
}
