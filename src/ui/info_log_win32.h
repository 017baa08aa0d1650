// The information log in the start dialog's text area, its progress bar and the message pump:
// the window half of zip/info_log.h, installed into the front end.
#pragma once

#include <stdint.h>

// 0 while the text area shows the HTML text; the first line sets it (and removes the view).
extern bool log_started;

// One line at the end of control 103 of the start dialog; error lines bold dark red, each line
// ended by a CR LF in the normal style.
void log_window_append(bool error, const char* text);
void log_window_progress(uint32_t percent);
// Dispatches one pending message of the thread, if any; never waits.
void pump_window_message();
