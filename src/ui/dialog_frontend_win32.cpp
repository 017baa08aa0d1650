#include "ui/dialog_frontend_win32.h"

#include <windows.h>

#include "zip/frontend.h"
#include "script/actions.h"
#include "ui/info_log_win32.h"
#include "ui/prompts_win32.h"
#include "ui/start_dialog_win32.h"

// Title of the start dialog and a License caption: the dialogs own their captions.
static void set_caption(ScriptWindow window, const char* text) { SetWindowTextA(static_cast<HWND>(window), text); }

void install_dialog_frontend() {
  script_actions.set_caption = set_caption;
  frontend.log_append = log_window_append;
  frontend.pump_one_message = pump_window_message;
  frontend.show_progress = log_window_progress;
  frontend.finish_after_fatal = finish_start_dialog_after_fatal;
  frontend.ask_replace = prompt_ask_replace;
  frontend.ask_password = prompt_ask_password;
}
