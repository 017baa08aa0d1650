/*
 * Looks up the text for each error and passes it, with the file name where there is one, to the
 * log or the error report. Installing the fatal reporting stores two functions in the hooks of the
 * fatal path: one picks the message by error kind, the other lets the front end finish.
 */
#include "zip/report.h"

#include "platform/message_text.h"
#include "platform/sys.h"
#include "res/message_ids.h"
#include "zip/frontend.h"
#include "zip/info_log.h"

void report_no_memory() { log_error(message_text(MsgNoMemory)); }

void report_open_error(const char* name) { report_error(message_text(MsgCannotOpen), name); }

void report_create_error(const char* name) {
  report_error(message_text(MsgCannotCreate), name);
}

void report_read_error(const char* name) { report_error(message_text(MsgReadError), name); }

void report_write_error(const char* name) {
  report_error(message_text(MsgWriteError), name);
}

static void report_fatal(FatalError error, const char* name) {
  switch (error) {
    case FatalNoMemory: report_no_memory(); break;
    case FatalReadError: report_read_error(name); break;
    case FatalCloseError: report_error(message_text(MsgCloseError), name); break;
    case FatalSeekError: report_error(message_text(MsgSeekError), name); break;
  }
}

static void finish_front_end() {
  // The front end may leave this callback null.
  if (frontend.finish_after_fatal) frontend.finish_after_fatal();
}

void install_fatal_reporting() {
  fatal_report = report_fatal;
  fatal_finish = finish_front_end;
}
