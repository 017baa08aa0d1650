/*
 * Merges the codes recorded during a run into one process exit code and translates engine statuses
 * into such codes.
 */
#include "app/exit_status.h"

ExitStatus exit_status;

// Warnings then Fatal gives Fatal, but Cancelled then Fatal stays Cancelled. A code in the default
// branch overwrites whatever was recorded, so the last of those wins.
void record_exit_code(uint32_t code) {
  switch (code) {
    case Warnings:
    case Cancelled:
      if (exit_status.code == Clean) exit_status.code = code;
      break;
    case Fatal:
      if (exit_status.code == Clean || exit_status.code == Warnings) exit_status.code = code;
      break;
    default:
      exit_status.code = code;
      break;
  }
}

void reset_exit_status() { exit_status.code = Clean; }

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
