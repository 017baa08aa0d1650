#include "zip/engine_status.h"

ExitCode engine_status_to_exit_code(int32_t status) {
  switch (status) {
    case Ok: return Clean;
    case DataError:
    case BadArchive: return Corrupt;
    case NoMemory:
    case NoMemoryPassword:
    case NoMemoryDecoder:
    case ReservedNoMemory:
    case ReservedNoMemoryLast: return MemoryExhausted;
    case CannotOpen: return OpenFailure;
    case ReservedStatus: return ReservedStatusCode;
    case WriteFailed: return WriteFailure;
    case CreateFailed: return CreateFailure;
    case ReservedCancel: return Cancelled;
    // Warning, NothingDone and every status without an entry (UnexpectedEnd, Refused,
    // AllWrongPassword, negative values).
    default: return Warnings;
  }
}
