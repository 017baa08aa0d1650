/*
 * Turns failures of the file layer and the engine into log lines and ends the process on the fatal
 * ones. Each specific fatal function logs its own message first, then hands its code to
 * fatal_exit, which does the shared shutdown.
 */
#include "app/report.h"

#include "app/exit_status.h"
#include "app/frontend.h"
#include "platform/sys.h"
#include "res/message_ids.h"
#include "ui/info_log.h"
#include "ui/message_text.h"

void (*fatal_close_files)();

bool ask_retry_read(const char*) { return false; }

void report_no_memory() { log_error(message_text(MsgNoMemory)); }

void report_open_error(const char*, const char* name) { report_error(nullptr, message_text(MsgCannotOpen), name); }

void report_create_error(const char*, const char* name) {
  report_error(nullptr, message_text(MsgCannotCreate), name);
}

void report_read_error(const char*, const char* name) { report_error(nullptr, message_text(MsgReadError), name); }

void report_write_error(const char*, const char* name) {
  report_error(nullptr, message_text(MsgWriteError), name);
}

// The order matters: files are closed before the frontend hook, because that hook removes the
// temporary folder and an open file can block its deletion on Windows. Either hook may be unset.
void fatal_exit(uint32_t code) {
  record_exit_code(code);
  if (fatal_close_files) fatal_close_files();
  if (frontend.finish_after_fatal) frontend.finish_after_fatal();
  sys_exit_process(code);
}

void fatal_no_memory() {
  report_no_memory();
  fatal_exit(MemoryExhausted);
}

void fatal_read_error(const char* name) {
  report_read_error(nullptr, name);
  fatal_exit(Fatal);
}

void fatal_close_error(const char* name) {
  report_error(nullptr, message_text(MsgCloseError), name);
  fatal_exit(Fatal);
}

void fatal_seek_error(const char* name) {
  report_error(nullptr, message_text(MsgSeekError), name);
  fatal_exit(Fatal);
}
