/*
 * Draws one progress line on standard error and rewrites it in place. All state is in a single
 * static record without a lock, so there can be one run at a time, driven from one thread. A run
 * goes from progress_start through updates to progress_end; progress_clear takes the line off the
 * screen so that other output can be printed, and the next update draws it again.
 */
#include "progress.h"

#include <stdio.h>
#include <string.h>

#include <chrono>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

struct ProgressLine {
  bool active;
  bool on_terminal;
  const char* verb;
  uint32_t members_total;
  uint64_t bytes_total;
  uint32_t members_done;
  uint64_t bytes_done;
  size_t shown_length;  // characters of the line on the screen now; 0: nothing shown
  std::chrono::steady_clock::time_point last_draw;
};
ProgressLine line;

constexpr std::chrono::milliseconds DrawInterval(100);

// 1,234 bytes as "1.2 KB", in steps of 1,000 as disk makers count.
void format_bytes(uint64_t n, char* out, size_t size) {
  static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
  if (n < 1000) {
    snprintf(out, size, "%u bytes", static_cast<unsigned>(n));
    return;
  }
  double v = static_cast<double>(n);
  int unit = 0;
  // Stops at TB, so larger values just show a bigger number: 1,500,000 becomes "1.5 MB".
  while (v >= 1000.0 && unit < 4) {
    v /= 1000.0;
    ++unit;
  }
  snprintf(out, size, "%.1f %s", v, units[unit]);
}

void draw() {
  char text[256];
  char done[32];
  char total[32];
  format_bytes(line.bytes_done, done, sizeof done);
  int n = 0;
  // A total of 0 means unknown, for members and bytes alike, and that part of the line then shows
  // only what is done.
  if (line.members_total) {
    n = snprintf(text, sizeof text, "%s: %u of %u members, ", line.verb, line.members_done, line.members_total);
  } else {
    n = snprintf(text, sizeof text, "%s: %u members, ", line.verb, line.members_done);
  }
  if (line.bytes_total) {
    format_bytes(line.bytes_total, total, sizeof total);
    // Holds the display at 100% when more bytes arrive than were announced.
    unsigned percent = line.bytes_done >= line.bytes_total
                           ? 100u
                           : static_cast<unsigned>(line.bytes_done * 100.0 / static_cast<double>(line.bytes_total));
    snprintf(text + n, sizeof text - n, "%s of %s (%u%%)", done, total, percent);
  } else {
    snprintf(text + n, sizeof text - n, "%s", done);
  }
  size_t length = strlen(text);
  // Spaces over whatever the longer previous line left on the screen.
  size_t pad = line.shown_length > length ? line.shown_length - length : 0;
  fprintf(stderr, "\r%s%*s", text, static_cast<int>(pad), "");
  // The spaces left the cursor beyond the text; writing the text again puts it back at the end.
  // After 60 characters, a line of 52 gets 8 spaces.
  if (pad) fprintf(stderr, "\r%s", text);
  fflush(stderr);
  line.shown_length = length;
  line.last_draw = std::chrono::steady_clock::now();
}

}  // namespace

bool progress_on_terminal() {
#ifdef _WIN32
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
  return isatty(2) != 0;
#endif
}

void progress_start(const char* verb, uint32_t members_total, uint64_t bytes_total) {
  line = ProgressLine();
  line.active = true;
  line.on_terminal = progress_on_terminal();
  // Only the pointer is kept, so the text must stay valid until the run ends.
  line.verb = verb;
  line.members_total = members_total;
  line.bytes_total = bytes_total;
}

void progress_update(uint32_t members_done, uint64_t bytes_done) {
  if (!line.active) return;
  line.members_done = members_done;
  line.bytes_done = bytes_done;
  if (!line.on_terminal) return;
  // The interval holds only while a line is shown: the first update, and the first after a clear,
  // draw at once. Counts skipped here are already stored for the next drawing.
  if (line.shown_length && std::chrono::steady_clock::now() - line.last_draw < DrawInterval) return;
  draw();
}

void progress_clear() {
  if (!line.shown_length) return;
  fprintf(stderr, "\r%*s\r", static_cast<int>(line.shown_length), "");
  fflush(stderr);
  line.shown_length = 0;
}

void progress_end() {
  progress_clear();
  line.active = false;
}
