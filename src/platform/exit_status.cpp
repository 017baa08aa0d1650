#include "platform/exit_status.h"

ExitStatus exit_status;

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
