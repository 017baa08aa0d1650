// The process entry point. The module links no runtime, so nothing runs before this: the
// process-wide records are plain zero-initialised data and are set up here, in their fixed order,
// before anything reads them.
#include <windows.h>

#include "app/sfx_main.h"
#include "platform/dbcs.h"
#include "platform/exit_status.h"
#include "platform/system_library_win32.h"
#include "zip/report.h"
#include "zip/selection.h"

extern "C" __attribute__((force_align_arg_pointer, noreturn)) void sfx_entry() {
  // Before any library is loaded by name: the loader's search stays in the system folder.
  restrict_dll_search();
  dbcs_table_fill();
  reset_exit_status();
  selection_init();
  install_fatal_reporting();
  sfx_main();
}
