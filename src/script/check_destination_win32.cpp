#include <windows.h>
#include <shellapi.h>

#include "script/check_destination_win32.h"
#include "platform/disk_file.h"
#include "platform/exit_status.h"
#include "platform/file_system.h"
#include "platform/message_text.h"
#include "platform/str.h"
#include "res/message_ids.h"
#include "script/action_hooks.h"
#include "script/elevated_child_win32.h"
#include "script/restart_command.h"
#include "script/settings.h"
#include "script/temp_folder_win32.h"

namespace {

constexpr int FolderBoxId = 101;

bool is_denial(DWORD error, bool path_missing_counts) {
  return error == ERROR_ACCESS_DENIED || (path_missing_counts && error == ERROR_PATH_NOT_FOUND);
}

// Creates and at once deletes a probe file in the current directory. False, with the system's
// error in `error`, when it cannot be created.
bool probe_current_folder(DWORD* error) {
  char name[64];
  str_format(name, "__tmp_kiv_sfx_access_check_%u", static_cast<unsigned>(GetTickCount()));
  DiskFile probe;  // removes the new file as it goes
  bool created = probe.create(name, nullptr, true);
  *error = created ? 0 : GetLastError();
  return created;
}

// The second instance with elevated rights. True when it was started.
bool restart_elevated(HWND dialog, const char* folder) {
  char module[PathCapacity];
  DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
  if (length == 0 || length >= sizeof module) return false;
  char parameters[RestartParametersSize];
  if (!build_restart_parameters(folder, sfx_settings.password, sfx_settings.setup_params, parameters)) return false;
  SHELLEXECUTEINFOA info;
  ZeroMemory(&info, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = dialog;
  info.lpVerb = "runas";
  info.lpFile = module;
  info.lpParameters = parameters;
  info.lpDirectory = ".";
  info.nShow = SW_SHOWNORMAL;
  bool started = ShellExecuteExA(&info) != FALSE;
  // The password travelled in the parameters; the copy here is not needed any more.
  SecureZeroMemory(parameters, sizeof parameters);
  if (!started) return false;
  // The dialog is ending anyway; hidden now, it is out of the way while this thread answers no
  // window messages for up to ten seconds.
  if (dialog) ShowWindow(dialog, SW_HIDE);
  if (info.hProcess) {
    WaitForInputIdle(info.hProcess, 10000);
    Sleep(500);
  }
  elevated_child = info.hProcess;
  return true;
}

void report_not_accessible(HWND dialog, const char* folder) {
  char text[FormatLimit];
  str_format(text, "\"%s\"\n%s", folder, message_text(MsgFolderNotAccessible));
  char caption[MessageBufferSize];
  str_copy(caption, message_text(MsgError));
  MessageBoxA(dialog, text, caption, MB_OK | MB_ICONWARNING);
  record_exit_code(Warnings);
  if (action_hooks.count_error) action_hooks.count_error();
}

}  // namespace

DestinationCheck check_destination(ScriptWindow dialog_window, const char* destination) {
  HWND dialog = static_cast<HWND>(dialog_window);
  char folder[PathCapacity];
  str_copy_safe(folder, destination, sizeof folder);
  bool denied = false;
  bool entered = false;

  bool fresh_temp = is_prepared_temp_folder(folder);
  if (fresh_temp) {
    char made[PathCapacity];
    if (create_temp_folder(made)) {
      if (str_equal(made, folder) != 0) SetDlgItemTextA(dialog, FolderBoxId, made);
      str_copy(folder, made);
      entered = SetCurrentDirectoryA(folder) != FALSE;
      if (!entered && GetLastError() == ERROR_ACCESS_DENIED) denied = true;
    } else {
      denied = is_denial(GetLastError(), true);
      fresh_temp = false;
    }
  } else {
    if (!make_path(folder, nullptr, false) && is_denial(sys_last_error(), true)) denied = true;
    entered = SetCurrentDirectoryA(folder) != FALSE;
    if (!entered && GetLastError() == ERROR_ACCESS_DENIED) denied = true;
  }

  bool usable = entered;
  if (os_nt_version() != 0 && !sfx_settings.elevated && entered) {
    DWORD error = 0;
    usable = probe_current_folder(&error);
    if (!usable && error == ERROR_ACCESS_DENIED) denied = true;
  }
  if (usable) {
    if (fresh_temp) note_temp_folder_entered();
    return DestinationUsable;
  }
  if (fresh_temp) discard_temp_folder(folder);

  if (sfx_settings.elevated) denied = false;
  if (denied && restart_elevated(dialog, destination)) {
    EndDialog(dialog, 0);
    return DestinationEnded;
  }
  report_not_accessible(dialog, folder);
  EndDialog(dialog, 0);
  return DestinationEnded;
}
