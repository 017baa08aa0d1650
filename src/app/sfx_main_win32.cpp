/*
 * Runs the module from set-up to process exit around a single blocking call, run_start_dialog.
 * Switches and the module path are taken first, since the dialog and the catalog depend on them;
 * hooks and view records are in place before the dialog starts. Teardown then goes through the
 * views, libraries, temporary folder, password, script and catalog. The exit code is settled last,
 * from exit_status, stop_state and the elevated child's result.
 */
#include <windows.h>
#include <ole2.h>

#include "app/control_libraries_win32.h"
#include "platform/exit_status.h"
#include "app/sfx_main.h"
#include "app/switches.h"
#include "platform/dbcs.h"
#include "platform/file_system.h"
#include "platform/mem.h"
#include "res/window_ids.h"
#include "script/actions_win32.h"
#include "script/install_steps.h"
#include "script/settings.h"
#include "ui/app_values_win32.h"
#include "ui/dialog_frontend_win32.h"
#include "ui/catalog.h"
#include "ui/html_view_win32.h"
#include "ui/localization_hook_win32.h"
#include "ui/password_dialog_win32.h"
#include "ui/start_dialog_win32.h"
#include "zip/stop_state.h"

static void take_module_path() {
  module_path[0] = 0;
  DWORD length = GetModuleFileNameA(nullptr, module_path, PathCapacity);
  // When the path does not fit, the call returns the full buffer size and some Windows versions
  // leave the text unterminated, so the last element becomes the terminator. A failed call returns
  // 0 and leaves an empty string.
  module_path[length < PathCapacity ? length : PathCapacity - 1] = 0;
  SetEnvironmentVariableA("sfxname", module_path);
  module_path_wide[0] = 0;
  // With a version of 0 the wide path stays empty.
  if (os_nt_version() != 0) {
    length = GetModuleFileNameW(nullptr, reinterpret_cast<LPWSTR>(module_path_wide), PathCapacity);
    module_path_wide[length < PathCapacity ? length : PathCapacity - 1] = 0;
  }
}

void sfx_main() {
  OleInitialize(nullptr);
  dbcs_table_fill();
  if (const char* command_line = GetCommandLineA()) {
    parse_switches(command_line);
    SetEnvironmentVariableA("sfxcmd", command_line);
  }
  take_module_path();
  app_instance = GetModuleHandleA(nullptr);
  app_icon = LoadIconA(app_instance, MAKEINTRESOURCEA(IDI_APP));
  app_bitmap = LoadBitmapA(app_instance, MAKEINTRESOURCEA(IDB_APP));
  ControlLibraries libraries;
  control_libraries_load(&libraries);
  catalog_load_module(module_path, app_instance);

  HtmlView start_record = {};
  HtmlView license_record = {};
  // The global pointers refer to records on this stack frame, so they are cleared again before the
  // records are shut down.
  start_view = &start_record;
  license_view = &license_record;
  install_win32_actions();
  install_dialog_frontend();

  run_start_dialog();

  main_dialog = nullptr;
  license_view = nullptr;
  start_view = nullptr;
  html_view_shutdown(&license_record);
  html_view_shutdown(&start_record);
  control_libraries_free(&libraries);
  if (sfx_settings.temp_mode && install_steps.remove_temp_folder) install_steps.remove_temp_folder();
  mem_set(typed_password, 0, sizeof typed_password);
  if (sfx_settings.script_length > 0) {
    mem_free(sfx_settings.script_text);
    sfx_settings.script_text = nullptr;
    sfx_settings.script_length = 0;
  }
  catalog_free();
  if (app_bitmap) DeleteObject(app_bitmap);
  app_bitmap = nullptr;
  // This has to be tested before stop_state becomes StopClosing below, or a normal run would count
  // as cancelled too. A code recorded earlier is kept.
  if (exit_status.code == Clean && stop_state != StopRunning) record_exit_code(Cancelled);
  stop_state = StopClosing;
  // The caller waits for this process, so a first instance that recorded nothing itself passes
  // the elevated instance's result on: a failed elevated installation is not reported as success.
  uint32_t child_code = 0;
  if (install_steps.wait_elevated_child && install_steps.wait_elevated_child(&child_code) &&
      exit_status.code == Clean)
    exit_status.code = child_code;
  OleUninitialize();
  ExitProcess(exit_status.code);
}
