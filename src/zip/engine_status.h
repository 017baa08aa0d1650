// The extraction engine's result. When two outcomes meet, the larger value wins unless a step
// says that it replaces the status.
#pragma once

#include <stdint.h>

enum EngineStatus : int32_t {
  Ok = 0,
  Warning = 1,           // a name was cut, foreign directory end, no central directory, method 1 or 6,
                         // some members skipped for a wrong password
  DataError = 2,         // CRC mismatch, decoder error, offset corrections
  BadArchive = 3,        // entry count mismatch, unreachable header, no central directory found
  NoMemory = 4,          // the input buffer
  NoMemoryPassword = 5,  // the password buffer
  NoMemoryDecoder = 6,   // the decoder's tables
  CannotOpen = 9,        // archive missing or unopenable, or no end record
  NothingDone = 11,      // no member reached extraction and none was refused
  WriteFailed = 50,
  UnexpectedEnd = 51,    // the archive ended inside a header
  CreateFailed = 52,
  ArchiveIsFolder = 76,  // turned into Ok before engine_run returns
  Refused = 81,          // members refused for their method or version
  AllWrongPassword = 82,
};

// The process exit code (platform/exit_status.h) that a run ending with `status` records.
uint32_t engine_status_to_exit_code(int32_t status);

inline void raise_status(int32_t* status, int32_t value) {
  if (value > *status) *status = value;
}
