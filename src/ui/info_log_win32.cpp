/*
 * Appends lines to the text control of the start dialog, moves the progress bar and dispatches
 * window messages. The first appended line closes the HTML view, shows and empties the control and
 * sets log_started, so that later lines are only added. Each append works through the control's
 * selection: the caret goes to the end, the format is set for that insertion point, and the text
 * then takes it.
 */
#include "ui/info_log_win32.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "res/window_ids.h"
#include "ui/app_values_win32.h"
#include "ui/html_view_win32.h"

bool log_started;

namespace {

const LPARAM CaretEnd = 100000000;  // beyond any text the control can hold
const COLORREF ErrorColour = RGB(160, 0, 0);

void caret_to_end(HWND log) { SendMessageA(log, EM_SETSEL, CaretEnd, CaretEnd); }

}  // namespace

void log_window_append(bool error, const char* text) {
  HWND log = GetDlgItem(start_dialog_window(), IDC_START_TEXT);
  if (!log_started) {
    html_view_close(start_view);
    ShowWindow(log, SW_SHOW);
    SendMessageA(log, EM_SETSEL, 0, -1);
    SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
    log_started = true;
  }
  caret_to_end(log);
  CHARFORMATA format = {};
  static_assert(sizeof(format) == 60, "the rich edit's first character-format record");
  format.cbSize = sizeof(format);
  SendMessageA(log, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  // The mask limits what is applied: a plain line takes just the default's bold state, an error
  // line its colour as well.
  format.dwMask = CFM_BOLD;
  if (error) {
    // With CFE_AUTOCOLOR set the control would ignore crTextColor, so it is cleared for red and
    // set again for the line break.
    format.dwEffects = (format.dwEffects & ~CFE_AUTOCOLOR) | CFE_BOLD;
    format.crTextColor = ErrorColour;
    format.dwMask = CFM_COLOR | CFM_BOLD;
  }
  SendMessageA(log, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  caret_to_end(log);
  if (error) {
    // The line break in the normal style, so that the next line starts plain.
    format.dwEffects = (format.dwEffects & ~CFE_BOLD) | CFE_AUTOCOLOR;
    SendMessageA(log, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  }
  SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\n"));
}

void log_window_progress(uint32_t percent) {
  SendDlgItemMessageA(start_dialog_window(), IDC_START_PROGRESS, PBM_SETPOS, percent, 0);
}

void pump_window_message() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
  // 0 means WM_QUIT and -1 a failure; neither leaves a message to dispatch.
  if (GetMessageA(&msg, nullptr, 0, 0) <= 0) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}
