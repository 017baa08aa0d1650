/*
 * Answers the questions about existing files and passwords from sfx_settings where that decides,
 * otherwise through modal dialogs owned by main_dialog. An answer for all files and an accepted
 * password are written back to the settings, so that later questions need no window.
 */
#include "ui/prompts_win32.h"

#include <windows.h>

#include "platform/file_system.h"
#include "platform/mem.h"
#include "platform/str.h"
#include "script/actions.h"
#include "script/settings.h"
#include "ui/password_dialog_win32.h"
#include "ui/rename_dialog_win32.h"
#include "ui/replace_dialog_win32.h"
#include "zip/frontend.h"
#include "zip/stop_state.h"

void prompt_ask_replace(char* answer, char* name, uint64_t size, uint32_t dos_date_time) {
  HWND owner = static_cast<HWND>(main_dialog);
  for (;;) {
    // overwrite_all is tested first and wins when both settings are on.
    int32_t result = sfx_settings.overwrite_all   ? ReplaceResultYes
                     : sfx_settings.skip_existing ? ReplaceResultNo
                                                  : run_replace_dialog(owner, name, size, dos_date_time);
    switch (result) {
      case ReplaceResultYesAll:
        sfx_settings.overwrite_all = true;
        [[fallthrough]];
      case ReplaceResultYes:
        set_attributes(name, nullptr, 0);
        *answer = ReplaceYes;
        return;
      case ReplaceResultNoAll:
        sfx_settings.skip_existing = true;
        [[fallthrough]];
      case ReplaceResultNo:
        *answer = ReplaceNo;
        return;
      case ReplaceResultCancel:
        stop_state = StopRequested;
        *answer = ReplaceCancel;
        return;
      case ReplaceResultRename: {
        int32_t renamed = run_rename_dialog(owner, name);
        if (renamed == 1) {
          *answer = ReplaceRename;
          return;
        }
        if (renamed != 0) return;  // not shown: no answer, as for a replace dialog that failed
        break;                     // Cancel: the same file is asked about again
      }
      default:
        return;
    }
  }
}

bool prompt_ask_password(int32_t, const char* member_name, char* output, uint32_t capacity) {
  // Without room for even a terminator, the write to output[0] below would be out of bounds.
  if (!capacity) return false;
  if (sfx_settings.password[0]) {
    str_copy_safe(output, sfx_settings.password, capacity);
    return true;
  }
  // Emptied first, so that the test of output[0] below covers Cancel, a dialog that failed and an
  // empty field alike.
  output[0] = 0;
  int32_t result = run_password_dialog(static_cast<HWND>(main_dialog), member_name);
  // Only Cancel stops the run; -1 just gives false.
  if (result == 0) stop_state = StopRequested;
  if (result == 1) str_copy_safe(output, typed_password, capacity);
  // The typed text stays in one place only: the known password below.
  mem_set(typed_password, 0, sizeof typed_password);
  if (!output[0]) return false;
  // Reached with a non-empty text only, so an empty OK is not remembered and the next question
  // opens the dialog again.
  str_copy_safe(sfx_settings.password, output, sizeof sfx_settings.password);
  return true;
}
