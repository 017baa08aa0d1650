// The module's start dialog and fatal exit with a read error made to order: the module's own set-up
// over the installer named by argv[1] (taken as the module's file), and a second thread that, once
// the first member is being extracted, closes the archive's handle under the engine. The next read
// of the archive fails, which is fatal: the dialog turns into its "Close" state and the process
// ends with 2 once the user has closed it. Started without arguments it returns 100.
#include <windows.h>
#include <ole2.h>

#include "app/control_libraries_win32.h"
#include "platform/dbcs.h"
#include "platform/disk_file.h"
#include "platform/exit_status.h"
#include "platform/file_table.h"
#include "platform/str.h"
#include "res/window_ids.h"
#include "script/actions_win32.h"
#include "ui/app_values_win32.h"
#include "ui/dialog_frontend_win32.h"
#include "ui/html_view_win32.h"
#include "ui/info_log_win32.h"
#include "ui/start_dialog_win32.h"
#include "zip/report.h"
#include "zip/selection.h"

static DWORD WINAPI break_archive(void*) {
  for (int tries = 0; tries < 60000; ++tries) {
    if (log_started) {
      for (DiskFile* f : open_file_table) {
        if (f && lstrcmpiA(f->name, module_path) == 0 && f->handle != SysInvalidHandle) {
          CloseHandle(reinterpret_cast<HANDLE>(f->handle));
          return 0;
        }
      }
    }
    Sleep(1);
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  OleInitialize(nullptr);
  dbcs_table_fill();
  reset_exit_status();
  selection_init();
  install_fatal_reporting();
  str_copy_safe(module_path, argv[1], PathCapacity);
  app_instance = GetModuleHandleA(nullptr);
  app_icon = LoadIconA(app_instance, MAKEINTRESOURCEA(IDI_APP));
  app_bitmap = LoadBitmapA(app_instance, MAKEINTRESOURCEA(IDB_APP));
  ControlLibraries libraries;
  control_libraries_load(&libraries);
  HtmlView start_record = {};
  HtmlView license_record = {};
  start_view = &start_record;
  license_view = &license_record;
  install_win32_actions();
  install_dialog_frontend();
  CreateThread(nullptr, 0, break_archive, nullptr, 0, nullptr);
  run_start_dialog();
  return 101;  // not reached: the read error ends the process
}
