#include "zip/engine_status.h"

#include "platform/exit_status.h"

uint32_t engine_status_to_exit_code(int32_t status) {
  switch (status) {
    case 0: return Clean;
    case 2:
    case 3: return Corrupt;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: return MemoryExhausted;
    case 9: return OpenFailure;
    case 10: return ExitCode7;
    case 50: return WriteFailure;
    case 52: return CreateFailure;
    case 80: return Cancelled;
    default: return Warnings;  // 1, 11 and every status without an entry (51, 81, 82, negatives)
  }
}
