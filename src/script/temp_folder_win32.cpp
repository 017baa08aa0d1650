/*
 * Takes a temporary folder from its proposed name to its removal, with one process-wide record
 * linking the calls. prepare_temp_folder stores a name and number, create_temp_folder counts on
 * from that number until a directory is made, and note_temp_folder_entered then stores the current
 * directory as the system spells it. remove_temp_folder compares with that stored path, so an
 * empty or different one means nothing is deleted.
 */
#include <windows.h>

#include "script/temp_folder_win32.h"
#include "platform/str.h"
#include "script/action_hooks.h"
#include "script/settings.h"
#include "script/shell_delete_win32.h"
#include "script/temp_folder_name.h"

namespace {

constexpr int FolderBoxId = 101;

// Process-wide: the name given to the folder box and its number, and the folder made at Install.
struct TempFolderState {
  char prepared[PathCapacity];
  char temp_path[PathCapacity];
  uint32_t number;
  char made[PathCapacity];
};
TempFolderState temp_folder;

}  // namespace

void prepare_temp_folder(ScriptWindow dialog, const char* value, const char* first_field, const char* second_field) {
  HWND window = static_cast<HWND>(dialog);
  DWORD length = GetTempPathA(sizeof temp_folder.temp_path, temp_folder.temp_path);
  // On success the length excludes the terminator; a value of the buffer size or more means the
  // path did not fit.
  if (length == 0 || length >= sizeof temp_folder.temp_path) temp_folder.temp_path[0] = 0;
  int64_t number = first_free_temp_folder(temp_folder.temp_path, 0, temp_folder.prepared);
  // When no name was found, prepared is empty and create_temp_folder will count from 0.
  temp_folder.number = number < 0 ? 0 : static_cast<uint32_t>(number);
  SetDlgItemTextA(window, FolderBoxId, temp_folder.prepared);

  if (!value[0] || sfx_settings.silent_by_switch) return;
  char question[TempQuestionSize];
  char caption[TempCaptionSize];
  temp_mode_question(value, first_field, second_field, question, caption);
  if (MessageBoxA(window, question, caption, MB_YESNO | MB_ICONQUESTION) == IDYES) return;
  // remove_temp_folder reads this flag and then leaves the current directory alone.
  sfx_settings.temp_declined = true;
  if (action_hooks.request_stop) action_hooks.request_stop();
  EndDialog(window, 1);
}

bool is_prepared_temp_folder(const char* destination) {
  return sfx_settings.temp_mode && temp_folder.prepared[0] && str_compare_ci(destination, temp_folder.prepared) == 0;
}

bool create_temp_folder(char* folder) {
  for (uint32_t number = temp_folder.number; number < 0x7FFFFFFFu; ++number) {
    if (!temp_folder_name(temp_folder.temp_path, number, folder)) break;
    // CreateDirectory fails on any existing name, also a link prepared in the meantime.
    if (CreateDirectoryA(folder, nullptr)) {
      str_copy(temp_folder.made, folder);
      return true;
    }
    // Only a taken name moves on to the next number, for example from 3 to 4. Another error ends
    // the search at once, with the last error still set for the caller.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  folder[0] = 0;
  SetLastError(ERROR_PATH_NOT_FOUND);
  return false;
}

void note_temp_folder_entered() {
  // The later comparison is by text, so the path must come from the same call that
  // remove_temp_folder uses. A failure empties the record, which turns removal off.
  DWORD length = GetCurrentDirectoryA(sizeof temp_folder.made, temp_folder.made);
  if (length == 0 || length >= sizeof temp_folder.made) temp_folder.made[0] = 0;
}

void discard_temp_folder(const char* folder) {
  temp_folder.made[0] = 0;
  char current[PathCapacity];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  // Windows does not remove a directory that is a process's current one, so step out first.
  if (length && length < sizeof current && str_compare_ci(current, folder) == 0) SetCurrentDirectoryA("..");
  RemoveDirectoryA(folder);
}

void remove_temp_folder() {
  char current[PathCapacity];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  if (length == 0 || length >= sizeof current) return;
  if (sfx_settings.temp_declined) return;
  if (!is_temp_folder_path(current)) return;
  if (!temp_folder.made[0] || str_compare_ci(current, temp_folder.made) != 0) return;
  SetCurrentDirectoryA("..");
  // current still holds the full path read before the step to the parent.
  shell_delete_tree(current);
  temp_folder.made[0] = 0;
}
