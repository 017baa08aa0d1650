// The checks of the fuzz targets: a failed one names the condition and where it is before the
// abort, so that a crash report says what went wrong and not only where the process stopped.
#pragma once

#include <stdio.h>
#include <stdlib.h>

[[noreturn]] inline void fuzz_check_failed(const char* condition, const char* file, int line) {
  fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
  fflush(stderr);
  abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : fuzz_check_failed(#condition, __FILE__, __LINE__))
