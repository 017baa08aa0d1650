// Deflate64 decoder: two input drivers must agree, output stays capped.
#include "inflate_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 1) inflate_fuzz::check(data, size, true);
  return 0;
}
