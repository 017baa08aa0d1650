#include "script/elevated_child_win32.h"

#include "script/process_wait_win32.h"

HANDLE elevated_child;

bool wait_elevated_child(uint32_t* code) {
  if (!elevated_child) return false;
  wait_for_process(elevated_child);
  DWORD exit_code = 0;
  // A code that cannot be read counts as a failure: the caller must not report success.
  if (!GetExitCodeProcess(elevated_child, &exit_code)) exit_code = 1;
  CloseHandle(elevated_child);
  elevated_child = nullptr;
  *code = exit_code;
  return true;
}
