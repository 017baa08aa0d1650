#include <windows.h>
#include <shellapi.h>

#include "script/run_program_win32.h"
#include "platform/path.h"
#include "platform/str.h"
#include "script/actions.h"
#include "script/process_wait_win32.h"
#include "script/program_command.h"
#include "script/settings.h"

namespace {

// Keep the process handle, connect network drives, wait for DDE conversations; the first attempt
// also asks the shell to show no error of its own.
constexpr ULONG LaunchMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_FLAG_DDEWAIT;

class ScopedProcess {
 public:
  explicit ScopedProcess(HANDLE process) : process_(process) {}
  ~ScopedProcess() {
    if (process_) CloseHandle(process_);
  }
  ScopedProcess(const ScopedProcess&) = delete;
  ScopedProcess& operator=(const ScopedProcess&) = delete;
  HANDLE get() const { return process_; }

 private:
  HANDLE process_;
};

// Milliseconds to pause after a program that is not an ".exe": the shell may still be handing
// the document to its program.
DWORD document_pause(const char* file, bool is_presetup) {
  const char* ext = get_ext(file);
  if (ext && str_compare_ci(ext, ".exe") == 0) return 0;
  if (is_presetup) return 200;
  return sfx_settings.temp_mode ? 7000 : 1000;
}

}  // namespace

void run_program(char* command, bool is_presetup) {
  ProgramLaunch launch;
  if (!plan_program_launch(command, is_presetup, sfx_settings.setup_params, &launch)) return;

  SHELLEXECUTEINFOA info;
  ZeroMemory(&info, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = LaunchMask | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = launch.install_verb ? "Install" : nullptr;
  info.lpFile = launch.file;
  info.lpParameters = launch.parameters;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) {
    info.fMask = LaunchMask;
    info.lpFile = launch.raw_file;
    info.hProcess = nullptr;
    if (!ShellExecuteExA(&info)) return;
  }
  ScopedProcess process(info.hProcess);

  HWND hidden = nullptr;
  if (is_presetup || sfx_settings.temp_mode) {
    HWND dialog = static_cast<HWND>(main_dialog);
    if (dialog && IsWindowVisible(dialog)) {
      ShowWindow(dialog, SW_HIDE);
      hidden = dialog;
    }
    if (process.get()) WaitForInputIdle(process.get(), 2000);
    wait_for_process(process.get());
  }
  DWORD pause = document_pause(launch.file, is_presetup);
  if (pause) Sleep(pause);
  if (hidden) ShowWindow(hidden, SW_SHOWNORMAL);
}
