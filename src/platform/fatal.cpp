#include "platform/fatal.h"

#include "platform/exit_status.h"
#include "platform/sys.h"

void (*fatal_report)(FatalError, const char*);
void (*fatal_close_files)();
void (*fatal_finish)();

void fatal_exit(uint32_t code) {
  record_exit_code(code);
  if (fatal_close_files) fatal_close_files();
  if (fatal_finish) fatal_finish();
  sys_exit_process(code);
}

static void report(FatalError error, const char* name) {
  if (fatal_report) fatal_report(error, name);
}

void fatal_no_memory() {
  report(FatalNoMemory, nullptr);
  fatal_exit(MemoryExhausted);
}

void fatal_read_error(const char* name) {
  report(FatalReadError, name);
  fatal_exit(Fatal);
}

void fatal_close_error(const char* name) {
  report(FatalCloseError, name);
  fatal_exit(Fatal);
}

void fatal_seek_error(const char* name) {
  report(FatalSeekError, name);
  fatal_exit(Fatal);
}
