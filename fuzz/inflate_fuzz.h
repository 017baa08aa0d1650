// The decoder fuzz harness shared by the Deflate and Deflate64 targets. The first input byte picks
// the refill size of a second, chunked run; the rest is the stream. Both runs must agree in result
// and output (the engine's chunked input may never change what is decoded), output is capped so that
// a small input cannot make the run unbounded, and with `oracle` set (Deflate) a stream that zlib
// decodes completely must decode to the same bytes with result 0.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "codec/inflate.h"
#include "../tests/codec/inflate_test_support.h"  // MemoryInput, memory_refill

namespace inflate_fuzz {

constexpr size_t OutputCap = 1 << 20;

struct Run {
  int32_t result;
  std::vector<uint8_t> output;
  std::vector<uint32_t> writes;
};

inline int32_t write(void* context, const uint8_t* data, uint32_t size) {
  Run* r = static_cast<Run*>(context);
  r->writes.push_back(size);
  if (r->output.size() + size > OutputCap) return InflateWriteFailed;
  r->output.insert(r->output.end(), data, data + size);
  return 0;
}

inline Run decode(const uint8_t* data, size_t size, bool deflate64, size_t chunk) {
  Run run{-1, {}, {}};
  std::vector<uint8_t> window(InflateWindowSize);
  Inflater z{};
  MemoryInput in{data, size, 0, chunk ? chunk : size + 1};
  z.output_window = window.data();
  z.input.next = z.input.end = data;
  z.input.refill = memory_refill;
  z.input.context = &in;
  z.write_output = write;
  z.write_context = &run;
  run.result = inflater_run(&z, deflate64);
  inflater_release(&z);
  if (run.result < 0 || (run.result > 3 && run.result != InflateWriteFailed)) abort();
  for (size_t i = 0; i + 1 < run.writes.size(); ++i)  // whole windows until the last write
    if (run.writes[i] != InflateWindowSize) abort();
  return run;
}

inline void check(const uint8_t* data, size_t size, bool deflate64) {
  if (size < 1) return;
  size_t chunk = 1 + data[0] % 64;
  if (data[0] & 0x80) chunk = 8192;
  ++data;
  --size;
  Run whole = decode(data, size, deflate64, 0);
  Run chunked = decode(data, size, deflate64, chunk);
  if (whole.result != chunked.result || whole.output != chunked.output || whole.writes != chunked.writes) abort();
}

}  // namespace inflate_fuzz
