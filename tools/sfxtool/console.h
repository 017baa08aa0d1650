// The command line's front end of the engine: log lines on standard error, the replace and
// password questions on the console, and the paths given as arguments.
#pragma once

#include <string>

#include "platform/path.h"
#include "platform/sys.h"

struct ConsoleAnswers {
  bool overwrite_all;   // -y, or "All" typed
  bool skip_existing;   // -n, or "Never" typed
  std::string password;  // -p, or the last one typed
  bool quiet_members;   // "Extracting" lines are counted, not printed (sfxtool t)
  uint32_t members_started;
  uint64_t archive_bytes;  // size of the archive file, for the progress line
};
extern ConsoleAnswers console_answers;

// Installs the console operations into the engine's front end (log lines, questions, progress).
void install_console_frontend();

// Both forms of a path given on the command line (UTF-8 on POSIX, the ANSI code page on Windows),
// made absolute so that it survives a change of folder. `out` and `out_wide` hold PathCapacity.
void path_pair(const char* arg, char* out, wchar16* out_wide);
// The same as UTF-16 alone.
std::u16string wide_path(const char* arg);

// Creates the folder `dest` when missing and makes it the current folder, as the module does with
// its destination before it extracts. False (with a message) when that fails.
bool enter_destination(const char* dest);
bool enter_destination_wide(const std::u16string& dest);
