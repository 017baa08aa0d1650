// Deflate (RFC 1951, ZIP method 8) and Deflate64 (method 9) decoder.
//
// The caller owns three things and lends them to an Inflater for each member:
//   - the output window: 65,536 bytes that are the sliding dictionary and the output buffer at once,
//     followed by InflateWindowSlack bytes of scratch.
//     The decoder never clears it, so a distance that reaches before the start of the member's
//     output copies what earlier members left there;
//   - the input: a run of compressed bytes [input.next, input.end) plus a refill callback;
//   - the output sink: write_output receives every full window (exactly 65,536 bytes) and, at the
//     end of the member, the last partial one (possibly 0 bytes).
//
// Driving it from the ZIP engine (whose byte reader keeps `read_pos` and `bytes_left` over an
// 8,192-byte buffer already confined to the member and decrypted per refill):
//   before the run   input.next = read_pos, input.end = read_pos + max(bytes_left, 0);
//   refill callback  take the next run through the engine's slow path: set bytes_left = 0, call
//                    input_next_byte(); -1 means the end of the input: return false. Otherwise
//                    that byte was the first of a fresh run: input.next = read_pos - 1,
//                    input.end = read_pos + bytes_left, then mark it all as handed out
//                    (read_pos = input.end, bytes_left = 0) and return true;
//   after the run    read_pos = input.next, bytes_left = input.end - input.next gives back what the
//                    decoder did not take.
// The decoder reads ahead only inside the current run (never past input.end, so never past the
// member's data): whole bytes it holds in its bit buffer count as taken, so at the end of a member
// input.next may lie up to 8 bytes (4 on a 32-bit build) beyond the last bit the stream used.
// Tests, fuzz targets and benchmarks drive the same code over memory: a run over the whole stream
// and a refill that returns false (or hands out chunks).
//
// After every block the decoder calls the progress callback with the compressed bytes taken from the
// input so far; the callback reports them and says whether to go on, which is where the engine's
// stop request ends a member (between blocks, never inside one).
#pragma once

#include <stdint.h>

#include "codec/inflate_tables.h"

constexpr uint32_t InflateWindowSize = 65536;
// Bytes after the window that a Deflate match copy may overwrite (it writes whole 16-byte pieces);
// the caller allocates InflateWindowBytes and never looks at the slack.
constexpr uint32_t InflateWindowSlack = 16;
constexpr uint32_t InflateWindowBytes = InflateWindowSize + InflateWindowSlack;

// The current run of compressed bytes. refill is called when the decoder needs a byte and
// next == end; it either makes [next, end) a new non-empty run and returns true, or returns false
// at the end of the input (it may be called again later and must answer false again).
struct InflateSource {
  const uint8_t* next;
  const uint8_t* end;
  bool (*refill)(InflateSource* source);
  void* context;  // for the callback's own use
};

enum InflateResult : int32_t {
  InflateOk = 0,
  InflateBadData = 1,       // invalid code, stored length mismatch, bad code lengths
  InflateBadHeader = 2,     // end of input in a block header, block type 3, over-subscribed code
  InflateNoMemory = 3,      // a lookup table could not be allocated
  InflateStopped = 4,       // the progress callback asked to stop
  InflateWriteFailed = 50,  // write_output failed
};

// Receives `size` bytes of output; returns InflateOk, or InflateWriteFailed when the write failed
// (the sink reports the failure itself and keeps failing for the rest of the member).
typedef InflateResult (*InflateWrite)(void* context, const uint8_t* data, uint32_t size);

// Called after every block with the compressed bytes taken so far (bytes with at least one bit
// consumed, so the figure does not depend on how far the decoder has read ahead); false stops the
// member with InflateStopped.
typedef bool (*InflateProgress)(void* context, uint64_t taken);

// Root widths: wide enough that nearly every code is one lookup. Fixed literal/length codes are at
// most 9 bits, so their root holds them all.
constexpr uint32_t LiteralRootBits = 11;
constexpr uint32_t DistanceRootBits = 8;
constexpr uint32_t CodeLengthRootBits = 7;  // code-length codes are at most 7 bits
constexpr uint32_t FixedLiteralRootBits = 9;
constexpr uint32_t FixedDistanceRootBits = 5;

// The fixed-code tables of one variant, built at its first fixed block and kept until
// inflater_release.
struct FixedTables {
  DecodeTableOf<1u << FixedLiteralRootBits> literals;
  DecodeTableOf<1u << FixedDistanceRootBits> distances;
  bool built;
};

// Word-sized bit buffer: 64 bits on x86-64 hosts, 32 on the i686 module.
typedef uintptr_t BitBuffer;

struct Inflater {
  // Set by the caller before each inflater_run.
  uint8_t* output_window;  // InflateWindowBytes bytes
  InflateSource input;
  InflateWrite write_output;
  void* write_context;
  InflateProgress progress;  // null: never stops
  void* progress_context;

  // Decoder state, reset by every inflater_run (zero-initialise the record once).
  uint32_t window_pos;  // next write position in output_window
  BitBuffer bit_buffer;  // input bits not yet consumed, least significant first
  uint32_t bit_count;    // valid bits in bit_buffer
  bool end_of_input;     // a byte was needed and the input had ended (missing bits read as 0)
  bool deflate64;
  const uint8_t* run_start;  // start of the current run, for counting taken bytes
  uint64_t taken_before;     // bytes of the runs before the current one
  FixedTables kept_fixed[2];  // [0] Deflate, [1] Deflate64
  // The tables of the current dynamic block, rebuilt for each one.
  DecodeTableOf<1u << CodeLengthRootBits> code_lengths;
  DecodeTableOf<table_capacity(288, LiteralRootBits)> literals;
  DecodeTableOf<table_capacity(32, DistanceRootBits)> distances;
};

// Decodes one member's stream (deflate64: method 9) into the window and write_output. The fixed
// tables built during the run are kept in the record, also when the run fails. Allocates nothing.
InflateResult inflater_run(Inflater* inflater, bool deflate64);
// Forgets the kept fixed tables of both variants (the engine's final cleanup).
void inflater_release(Inflater* inflater);
