// Drives the decoder over memory, for the tests, the fuzz targets and the benchmark alike: the
// whole stream as one run, or handed out in chunks through the refill callback (the engine's way).
// Every write_output call and every progress report is recorded; writes can be made to fail and
// the output capped, and the progress callback can ask to stop.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "codec/inflate.h"

struct DecodeRun {
  InflateResult result = InflateOk;
  std::vector<uint8_t> output;
  std::vector<uint32_t> writes;    // size of every write_output call
  std::vector<uint64_t> progress;  // bytes taken at every progress report
  uint64_t taken = 0;              // bytes the decoder took from the input
};

struct DecodeOptions {
  size_t chunk = 0;              // bytes per refill; 0 hands out the whole stream at once
  uint32_t fail_from_write = 0;  // 1-based index of the first failing write; 0 never
  size_t output_cap = SIZE_MAX;  // a write that would pass it fails
  uint32_t stop_at_report = 0;   // 1-based index of the progress report that asks to stop; 0 never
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
  const DecodeOptions* options;
};

inline InflateResult record_write(void* context, const uint8_t* data, uint32_t size) {
  Recorder* r = static_cast<Recorder*>(context);
  r->run->writes.push_back(size);
  if (r->options->fail_from_write && r->run->writes.size() >= r->options->fail_from_write) return InflateWriteFailed;
  if (size > r->options->output_cap - r->run->output.size()) return InflateWriteFailed;
  r->run->output.insert(r->run->output.end(), data, data + size);
  return InflateOk;
}

inline bool record_progress(void* context, uint64_t taken) {
  Recorder* r = static_cast<Recorder*>(context);
  r->run->progress.push_back(taken);
  return r->run->progress.size() != r->options->stop_at_report;
}

// Decodes [data, data + size) with an Inflater the caller keeps (so fixed tables carry over between
// members).
inline DecodeRun decode_memory(Inflater* z, const uint8_t* data, size_t size, bool deflate64,
                               const DecodeOptions& options) {
  DecodeRun run;
  Recorder recorder{&run, &options};
  MemoryInput input{data, size, 0, options.chunk ? options.chunk : size + 1};
  z->input.next = z->input.end = data;
  z->input.refill = memory_refill;
  z->input.context = &input;
  z->write_output = record_write;
  z->write_context = &recorder;
  z->progress = record_progress;
  z->progress_context = &recorder;
  run.result = inflater_run(z, deflate64);
  run.taken = input.pos - static_cast<size_t>(z->input.end - z->input.next);
  return run;
}

inline DecodeRun decode_with(Inflater* z, const std::vector<uint8_t>& stream, bool deflate64, size_t chunk,
                             uint32_t fail_from_write = 0) {
  DecodeOptions options;
  options.chunk = chunk;
  options.fail_from_write = fail_from_write;
  return decode_memory(z, stream.data(), stream.size(), deflate64, options);
}

// A fresh Inflater with its own zeroed window, released at the end of the scope.
struct TestInflater {
  std::vector<uint8_t> window = std::vector<uint8_t>(InflateWindowBytes);
  Inflater z{};
  TestInflater() { z.output_window = window.data(); }
  ~TestInflater() { inflater_release(&z); }
  DecodeRun run(const std::vector<uint8_t>& stream, bool deflate64, size_t chunk = 0) {
    return decode_with(&z, stream, deflate64, chunk);
  }
};
