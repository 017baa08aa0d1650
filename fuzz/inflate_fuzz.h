// The decoder fuzz harness shared by the Deflate and Deflate64 targets. The first input byte picks
// the refill size of a second, chunked run; the rest is the stream. Both runs must agree in result,
// output, writes and progress (the engine's chunked input may never change what is decoded), and
// output is capped so that a small input cannot make the run unbounded.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "../tests/codec/inflate_test_support.h"
#include "codec/inflate.h"

#define inflate_require(ok)                                \
  do {                                                     \
    if (!(ok)) {                                           \
      fprintf(stderr, "inflate fuzz: failed: %s\n", #ok);  \
      abort();                                             \
    }                                                      \
  } while (0)

namespace inflate_fuzz {

// Four of Deflate64's 64 KiB windows: every distance reaches across a window's edge several times,
// while an input that expands to the cap costs a quarter of what 1 MiB did (grown corpora of the
// Deflate64 target run at about 3,500 a second instead of 1,000).
constexpr size_t OutputCap = 1 << 18;

inline bool known_result(InflateResult r) {
  return r == InflateOk || r == InflateBadData || r == InflateBadHeader || r == InflateNoMemory ||
         r == InflateWriteFailed;
}

inline DecodeRun decode(const uint8_t* data, size_t size, bool deflate64, size_t chunk) {
  TestInflater t;
  DecodeOptions options;
  options.chunk = chunk;
  options.output_cap = OutputCap;
  DecodeRun run = decode_memory(&t.z, data, size, deflate64, options);
  inflate_require(known_result(run.result));
  for (size_t i = 0; i + 1 < run.writes.size(); ++i)  // whole windows until the last write
    inflate_require(run.writes[i] == InflateWindowSize);
  inflate_require(run.taken <= size);
  return run;
}

// Decodes the stream after the driver byte both ways; returns the whole-stream run.
inline DecodeRun check(const uint8_t* data, size_t size, bool deflate64) {
  size_t chunk = 1 + data[0] % 64;
  if (data[0] & 0x80) chunk = 8192;
  DecodeRun whole = decode(data + 1, size - 1, deflate64, 0);
  DecodeRun chunked = decode(data + 1, size - 1, deflate64, chunk);
  inflate_require(whole.result == chunked.result);
  inflate_require(whole.output == chunked.output);
  inflate_require(whole.writes == chunked.writes);
  inflate_require(whole.progress == chunked.progress);
  return whole;
}

}  // namespace inflate_fuzz
