/*
 * Polls the process handle and discards queued messages; a failed wait also ends it.
 */
#include "script/process_wait_win32.h"

void wait_for_process(HANDLE process) {
  if (!process) return;
  while (WaitForSingleObject(process, 10) == WAIT_TIMEOUT) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
  }
}
