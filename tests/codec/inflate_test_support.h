// Drives the decoder over memory for the tests: the whole stream as one run, or handed out in
// chunks through the refill callback (the engine's way), and records every write_output call.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "codec/inflate.h"

struct DecodeRun {
  int32_t result = -1;
  std::vector<uint8_t> output;
  std::vector<uint32_t> writes;  // size of every write_output call
  uint64_t taken = 0;            // bytes the decoder took from the input
};

struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t pos;
  size_t chunk;  // bytes per refill
};

inline bool memory_refill(InflateSource* source) {
  MemoryInput* m = static_cast<MemoryInput*>(source->context);
  if (m->pos == m->size) return false;
  size_t n = m->size - m->pos < m->chunk ? m->size - m->pos : m->chunk;
  source->next = m->data + m->pos;
  source->end = source->next + n;
  m->pos += n;
  return true;
}

struct Recorder {
  DecodeRun* run;
  uint32_t fail_from_write;  // 1-based index of the first failing write; 0 never
};

inline int32_t record_write(void* context, const uint8_t* data, uint32_t size) {
  Recorder* r = static_cast<Recorder*>(context);
  r->run->writes.push_back(size);
  if (r->fail_from_write && r->run->writes.size() >= r->fail_from_write) return InflateWriteFailed;
  r->run->output.insert(r->run->output.end(), data, data + size);
  return 0;
}

// Decodes `stream` with an Inflater the caller keeps (so fixed tables carry over between members).
// chunk 0 hands out the whole stream at once.
inline DecodeRun decode_with(Inflater* z, const std::vector<uint8_t>& stream, bool deflate64, size_t chunk,
                             uint32_t fail_from_write = 0) {
  DecodeRun run;
  Recorder recorder{&run, fail_from_write};
  MemoryInput input{stream.data(), stream.size(), 0, chunk ? chunk : stream.size() + 1};
  z->input.next = z->input.end = stream.data();
  z->input.refill = memory_refill;
  z->input.context = &input;
  z->write_output = record_write;
  z->write_context = &recorder;
  z->compressed_size = stream.size();
  z->progress_base = 0;
  z->archive_size = stream.size();
  run.result = inflater_run(z, deflate64);
  run.taken = input.pos - static_cast<size_t>(z->input.end - z->input.next);
  return run;
}

// A fresh Inflater with its own zeroed window, released at the end of the scope.
struct TestInflater {
  std::vector<uint8_t> window = std::vector<uint8_t>(InflateWindowSize);
  Inflater z{};
  TestInflater() { z.output_window = window.data(); }
  ~TestInflater() { inflater_release(&z); }
  DecodeRun run(const std::vector<uint8_t>& stream, bool deflate64, size_t chunk = 0) {
    return decode_with(&z, stream, deflate64, chunk);
  }
};
