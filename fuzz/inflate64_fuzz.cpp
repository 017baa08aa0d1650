// Deflate64 decoder: two input drivers must agree, output stays capped.
#include "inflate_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  inflate_fuzz::check(data, size, true);
  return 0;
}
