// The information log of the start dialog as the portable code drives it: one line per member,
// one counted bold red line per error, the progress percentage and the message pump. Lines reach
// the window through the front end (zip/frontend.h); `info_log.error_count` is the run state that
// the dialogs read.
#pragma once

#include <stdint.h>

struct InfoLog {
  int32_t error_count;  // error lines appended, plus other errors the start dialog counts
};

extern InfoLog info_log;

void log_note(const char* format, ...);
void log_error(const char* format, ...);  // an empty format adds and counts nothing
// Silent once a stop was requested or when the format is empty; keeps the thread's last-error code.
void report_error(const char* format, ...);
// The first argument used to be a context that every caller left null: such a call stops here
// instead of taking the null for the format.
void report_error(decltype(nullptr), ...) = delete;
bool on_member_start(const char* name);  // "Extracting %s"; false when the run must stop
// Bytes of the member done and in total (uncompressed for a stored member, compressed for the
// decoder; not shown), then the position in the archive and the archive's size, which the bar shows.
void on_progress(uint64_t member_done, uint64_t member_total, uint64_t position, uint64_t size);
uint32_t progress_percent(uint32_t done, uint32_t total);
void pump_one_message();
