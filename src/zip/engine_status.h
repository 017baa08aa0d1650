// The extraction engine's result, and the one status type of every engine step that can fail.
// When two outcomes meet, the larger value wins unless a step says that it replaces the status.
#pragma once

#include <stdint.h>

#include "platform/exit_status.h"

enum EngineStatus : int32_t {
  Ok = 0,
  Warning = 1,           // a name was cut, foreign directory end, no central directory, method 1 or 6,
                         // some members skipped for a wrong password
  DataError = 2,         // CRC mismatch, decoder error, offset corrections
  BadArchive = 3,        // entry count mismatch, unreachable header, no central directory found
  NoMemory = 4,          // the input buffer
  NoMemoryPassword = 5,  // the password buffer
  NoMemoryDecoder = 6,   // the decoder's tables
  ReservedNoMemory = 7,  // 7, 8, 10 and 80 are known to the exit-code mapping; no step produces them
  ReservedNoMemoryLast = 8,
  CannotOpen = 9,        // archive missing or unopenable, or no end record
  ReservedStatus = 10,
  NothingDone = 11,      // no member reached extraction and none was refused
  WriteFailed = 50,
  UnexpectedEnd = 51,    // the archive ended inside a header
  CreateFailed = 52,
  ArchiveIsFolder = 76,  // turned into Ok before engine_run returns
  ReservedCancel = 80,
  Refused = 81,          // members refused for their method or version
  AllWrongPassword = 82,
};

// The process exit code that a run ending with `status` records. Any value is mapped (a status
// without an entry gives Warnings), so the argument is the plain number.
ExitCode engine_status_to_exit_code(int32_t status);

inline void raise_status(EngineStatus* status, EngineStatus value) {
  if (value > *status) *status = value;
}
