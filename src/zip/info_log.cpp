#include "zip/info_log.h"

#include <stdarg.h>

#include "platform/message_text.h"
#include "platform/str.h"
#include "platform/sys.h"
#include "res/message_ids.h"
#include "zip/frontend.h"
#include "zip/stop_state.h"

InfoLog info_log;

// One line each: a control character (a line feed in a member name, say) is shown as "?", so that
// a name cannot start a line of its own that looks like the engine's. Bytes below 0x20 are never
// trail bytes of a double-byte character.
static void log_append(bool error, char* text) {
  for (char* p = text; *p; ++p)
    if (static_cast<uint8_t>(*p) < 0x20) *p = '?';
  if (frontend.log_append) frontend.log_append(error, text);
}

void log_note(const char* format, ...) {
  char line[FormatLimit];
  va_list args;
  va_start(args, format);
  sys_format(line, format, args);
  va_end(args);
  log_append(false, line);
}

static void log_error_v(const char* format, va_list args) {
  if (!*format) return;
  char line[FormatLimit];
  sys_format(line, format, args);
  log_append(true, line);
  ++info_log.error_count;
}

void log_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  log_error_v(format, args);
  va_end(args);
}

void report_error(const char* format, ...) {
  if (stop_state != StopRunning || !*format) return;
  uint32_t saved_error = sys_last_error();
  // The formatter never writes more than 1,024 bytes, so the larger buffer only guards the format
  // against a translated text that is longer than the built-in one.
  char message[4096];
  va_list args;
  va_start(args, format);
  sys_format(message, format, args);
  va_end(args);
  log_error("%s", message);
  if (saved_error) sys_set_last_error(saved_error);
}

bool on_member_start(const char* name) {
  log_note(message_text(MsgExtracting), name);
  pump_one_message();
  return stop_state == StopRunning;
}

void on_progress(uint64_t, uint64_t, uint64_t position, uint64_t size) {
  uint32_t percent = progress_percent(static_cast<uint32_t>(position), static_cast<uint32_t>(size));
  if (frontend.show_progress) frontend.show_progress(percent);
  pump_one_message();
}

// Above 1,000,000 both values lose 8 bits, which keeps done x 100 below 2^32.
uint32_t progress_percent(uint32_t done, uint32_t total) {
  if (done > 1000000) {
    done >>= 8;
    total >>= 8;
  }
  if (total == 0) return 0;
  if (total < done) return 100;
  return done * 100 / total;
}

void pump_one_message() {
  if (frontend.pump_one_message) frontend.pump_one_message();
}
