// The process exit code as the run accumulates it (the engine's statuses map onto it in
// zip/engine_status.h).
#pragma once

#include <stdint.h>

enum ExitCode : uint32_t {
  Clean = 0,
  Warnings = 1,
  Fatal = 2,
  Corrupt = 3,
  WriteFailure = 5,
  OpenFailure = 6,
  ReservedStatusCode = 7,  // of engine status ReservedStatus (10), which no run produces
  MemoryExhausted = 8,
  CreateFailure = 9,
  Cancelled = 255,
};

struct ExitStatus {
  uint32_t code;
};

extern ExitStatus exit_status;

// A warning or a cancel never hides an earlier code; a fatal 2 hides only a warning; every other
// code replaces what was there.
void record_exit_code(uint32_t code);
void reset_exit_status();
