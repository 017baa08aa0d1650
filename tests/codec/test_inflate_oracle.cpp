// zlib as the oracle: raw Deflate streams (windowBits -15) of generated text and binary data at
// every level and strategy, with flushes and parameter changes inside the stream, decoded with the
// whole stream as one run and with the engine's 8,192-byte refills. Output and the size of every
// write_output call (65,536 except the last) are checked.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "inflate_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The raw output of mt19937 is fixed by the standard, so a size and seed give the same bytes on
// each platform. The result has exactly n bytes, with the last word cut short if needed.
Bytes text(size_t n, uint32_t seed) {
  static const char* words[] = {"the", "window", "of", "stream", "and", "decoder", "a", "table", "is",
                                "length", "distance", "to", "block", "member", "archive", "code"};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < n) {
    const char* w = words[rng() % 16];
    while (*w && out.size() < n) out.push_back(static_cast<uint8_t>(*w++));
    if (out.size() < n) out.push_back(rng() % 9 ? ' ' : '\n');
  }
  return out;
}

Bytes binary(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < n) {
    uint32_t kind = rng() % 10;
    if (kind < 4) {
      // The size grows with each push, so the four bytes of a counter come from four successive
      // sizes. Starting at 4660 (0x1234), the first byte is 0x34 and the second comes from 4661,
      // giving 0x12.
      for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(out.size() >> (i % 4 * 8)));
    } else if (kind < 8 && out.size() > 100) {
      // The distance runs from 1 to 32768, Deflate's farthest, and stays within what has been
      // written.
      size_t back = 1 + rng() % std::min<size_t>(out.size(), 32768);
      size_t len = 3 + rng() % 300;
      // The source index moves along with the growing size, so the distance stays constant. A len
      // above back rereads bytes just appended: back 1 repeats one byte len times.
      for (size_t i = 0; i < len; ++i) out.push_back(out[out.size() - back]);
    } else {
      for (uint32_t i = rng() % 64; i > 0; --i) out.push_back(static_cast<uint8_t>(rng()));
    }
  }
  // A round can overshoot n by up to a whole match, so the excess is cut off here.
  out.resize(n);
  return out;
}

// Compresses in pieces; flush_every > 0 ends a piece with a rotating flush mode and, with
// `vary`, changes level and strategy between pieces.
Bytes deflate_raw(const Bytes& in, int level, int strategy, size_t flush_every = 0, bool vary = false) {
  // Zeroed allocator fields make zlib use its own allocation functions.
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, level, Z_DEFLATED, -15, 9, strategy), Z_OK);
  // Nothing drains this buffer between calls, so it has to hold the whole stream. Each flush gets
  // 16 bytes of allowance: 5,000 bytes flushed one at a time get 5000 + 50 + 1024 + 80000 =
  // 86,074.
  Bytes out(in.size() + in.size() / 100 + 1024 + (flush_every ? in.size() / flush_every * 16 : 0));
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  size_t pos = 0;
  int round = 0;
  const int modes[] = {Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_PARTIAL_FLUSH, Z_BLOCK};
  // The body runs once even for empty input, which still needs a Z_FINISH call to produce a final
  // block.
  do {
    size_t n = flush_every ? std::min(flush_every, in.size() - pos) : in.size() - pos;
    s.next_in = const_cast<Bytef*>(in.data() + pos);
    s.avail_in = static_cast<uInt>(n);
    pos += n;
    int mode = pos == in.size() ? Z_FINISH : modes[round++ % 4];
    int r = deflate(&s, mode);
    // Z_BUF_ERROR means that a call could make no progress, which zlib does not treat as fatal.
    EXPECT_TRUE(r == Z_OK || r == Z_STREAM_END || r == Z_BUF_ERROR);
    // round has already advanced here: the first change picks level 1 with the default strategy,
    // the third level 3 with Z_RLE, the tenth level 0, which stores.
    if (vary && pos < in.size()) deflateParams(&s, round % 10, round % 3 ? Z_DEFAULT_STRATEGY : Z_RLE);
  } while (pos < in.size());
  EXPECT_EQ(s.avail_in, 0u);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

void expect_decodes(const Bytes& stream, const Bytes& expected, const std::string& label) {
  std::vector<uint32_t> writes;
  for (size_t left = expected.size(); left >= InflateWindowSize; left -= InflateWindowSize)
    writes.push_back(InflateWindowSize);
  // The remainder is pushed even when it is zero: 65,536 bytes expect writes of 65536 and 0, and
  // empty output expects a single write of 0.
  writes.push_back(static_cast<uint32_t>(expected.size() % InflateWindowSize));
  for (size_t chunk : {size_t(0), size_t(8192)}) {
    // A new inflater for each chunk size keeps state from one pass out of the next.
    TestInflater t;
    DecodeRun r = t.run(stream, false, chunk);
    ASSERT_EQ(r.result, 0) << label << " chunk " << chunk;
    ASSERT_TRUE(r.output == expected) << label << " chunk " << chunk;
    ASSERT_EQ(r.writes, writes) << label << " chunk " << chunk;
  }
}

const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};

TEST(InflateOracle, EveryLevelAndStrategyAtTheWindowEdges) {
  for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537)}) {
    for (int kind = 0; kind < 2; ++kind) {
      Bytes data = kind ? binary(size, static_cast<uint32_t>(size)) : text(size, static_cast<uint32_t>(size));
      for (int level = 0; level <= 9; ++level)
        for (int strategy : strategies)
          expect_decodes(deflate_raw(data, level, strategy), data,
                         "size " + std::to_string(size) + " kind " + std::to_string(kind) + " level " +
                             std::to_string(level) + " strategy " + std::to_string(strategy));
    }
  }
}

TEST(InflateOracle, SeveralMegabytes) {
  // Both halves together are 6 MiB, exactly 96 windows, so the expected writes end with an empty
  // one.
  Bytes data = text(3 << 20, 1);
  Bytes more = binary(3 << 20, 2);
  data.insert(data.end(), more.begin(), more.end());
  for (int level : {1, 6, 9}) expect_decodes(deflate_raw(data, level, Z_DEFAULT_STRATEGY), data, "level " + std::to_string(level));
  expect_decodes(deflate_raw(data, 6, Z_RLE), data, "rle");
  expect_decodes(deflate_raw(data, 6, Z_FIXED), data, "fixed");
}

TEST(InflateOracle, FlushesAndParameterChangesInsideTheStream) {
  Bytes data = text(400000, 3);
  Bytes more = binary(400000, 4);
  data.insert(data.end(), more.begin(), more.end());
  for (size_t every : {size_t(1), size_t(777), size_t(65536)}) {
    // Flushing after each byte is costly, so that case uses a 5,000-byte prefix, which is all text
    // and gets 4,999 flushes before the finish.
    Bytes part = every == 1 ? Bytes(data.begin(), data.begin() + 5000) : data;
    expect_decodes(deflate_raw(part, 6, Z_DEFAULT_STRATEGY, every), part, "flush " + std::to_string(every));
    expect_decodes(deflate_raw(part, 6, Z_DEFAULT_STRATEGY, every, true), part, "vary " + std::to_string(every));
  }
}

TEST(InflateOracle, RandomDataAgreesWithZlibOnResultToo) {
  // Streams of random bytes: wherever zlib decodes one completely, so must we, to the same bytes.
  std::mt19937 rng(99);
  int agreed = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes stream(1 + rng() % 64);
    for (uint8_t& b : stream) b = static_cast<uint8_t>(rng());
    // Bits 1 and 2 hold the block type: odd rounds set it to 1 (fixed), even rounds to 2
    // (dynamic). Bit 0, the final-block flag, stays random.
    stream[0] = static_cast<uint8_t>((stream[0] & ~6) | (round % 2 ? 2 : 4));  // fixed or dynamic
    z_stream s{};
    inflateInit2(&s, -15);
    // A 258-byte match costs at least two bits, so 64 input bytes expand to at most 66,048 and
    // lack of room cannot stop zlib early.
    Bytes out(1 << 20);
    s.next_in = stream.data();
    s.avail_in = static_cast<uInt>(stream.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    int r = inflate(&s, Z_FINISH);
    out.resize(s.total_out);
    inflateEnd(&s);
    if (r != Z_STREAM_END) continue;
    TestInflater t;
    DecodeRun ours = t.run(stream, false);
    EXPECT_EQ(ours.result, 0) << round;
    EXPECT_TRUE(ours.output == out) << round;
    ++agreed;
  }
  // Guards against a pass in which almost no random stream was complete and hardly anything got
  // compared.
  EXPECT_GT(agreed, 20);
}

}  // namespace
