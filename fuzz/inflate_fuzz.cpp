// Deflate decoder: two input drivers must agree, and zlib (raw streams) is the oracle for every
// stream it decodes completely: the same bytes with result 0, except where this decoder refuses a
// stream by design.
//
// The one intended difference: a dynamic block that declares length codes (NL above 257) but no
// distance code at all is refused as bad data; zlib accepts it as long as no length code occurs.
// Such a stream must fail with InflateBadData, after output that is a start of zlib's.
#include <string.h>
#include <zlib.h>

#include "../tests/codec/prefix_code.h"
#include "inflate_fuzz.h"

namespace {

// An independent reader of a dynamic block header, bit by bit, with the codes looked up by brute
// force from the canonical assignment: slow, only run on streams where zlib and the decoder differ.
struct BitReader {
  const uint8_t* data;
  size_t size;
  size_t bit;
  uint32_t get(uint32_t n) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i, ++bit)
      if (bit / 8 < size) v |= static_cast<uint32_t>((data[bit / 8] >> (bit % 8)) & 1) << i;
    return v;
  }
};

// The symbol of the next code, or -1 when no code matches within 15 bits.
int next_symbol(BitReader& r, const uint32_t* lengths, const uint32_t* codes, uint32_t n) {
  uint32_t code = 0;
  for (uint32_t len = 1; len <= 15; ++len) {
    code = code << 1 | r.get(1);
    for (uint32_t s = 0; s < n; ++s)
      if (lengths[s] == len && codes[s] == code) return static_cast<int>(s);
  }
  return -1;
}

// Whether the block starting at `bit` is dynamic with NL above 257 and an empty distance code.
bool lengths_without_distances(const uint8_t* data, size_t size, size_t bit) {
  BitReader r{data, size, bit};
  r.get(1);
  if (r.get(2) != 2) return false;
  uint32_t nl = 257 + r.get(5), nd = 1 + r.get(5), nc = 4 + r.get(4);
  uint32_t cl[19] = {}, cl_codes[19];
  for (uint32_t i = 0; i < nc; ++i) cl[code_length_order[i]] = r.get(3);
  canonical_codes(cl, 19, cl_codes);
  uint32_t lengths[320] = {};
  uint32_t i = 0, previous = 0;
  while (i < nl + nd) {
    int s = next_symbol(r, cl, cl_codes, 19);
    if (s < 0) return false;
    uint32_t repeat = 1, value = static_cast<uint32_t>(s);
    if (s == 16) repeat = 3 + r.get(2), value = previous;
    if (s == 17) repeat = 3 + r.get(3), value = 0;
    if (s == 18) repeat = 11 + r.get(7), value = 0;
    if (i + repeat > nl + nd) return false;
    while (repeat--) lengths[i++] = value;
    previous = value;
  }
  if (nl <= 257) return false;
  for (uint32_t d = 0; d < nd; ++d)
    if (lengths[nl + d]) return false;
  return true;
}

// Whether any block of a stream zlib decodes is one of the refused kind. zlib's Z_BLOCK stops at
// every block boundary; the next block starts where its unused bits begin.
bool has_refused_block(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> scratch(InflateWindowSize);  // zlib keeps its own window
  z_stream s{};
  inflateInit2(&s, -15);
  s.next_in = const_cast<Bytef*>(data);
  s.avail_in = static_cast<uInt>(size);
  bool found = lengths_without_distances(data, size, 0);
  for (;;) {
    s.next_out = scratch.data();
    s.avail_out = static_cast<uInt>(scratch.size());
    int r = inflate(&s, Z_BLOCK);
    if (r != Z_OK || found) break;
    if ((s.data_type & 128) && !(s.data_type & 64))
      found = lengths_without_distances(data, size, s.total_in * 8 - (s.data_type & 63));
  }
  inflateEnd(&s);
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  DecodeRun ours = inflate_fuzz::check(data, size, false);
  static std::vector<uint8_t> expected(inflate_fuzz::OutputCap);
  z_stream s{};
  inflateInit2(&s, -15);
  s.next_in = const_cast<Bytef*>(data + 1);
  s.avail_in = static_cast<uInt>(size - 1);
  s.next_out = expected.data();
  s.avail_out = static_cast<uInt>(expected.size());
  int r = inflate(&s, Z_FINISH);
  size_t produced = s.total_out;
  inflateEnd(&s);
  if (r != Z_STREAM_END) return 0;
  if (ours.result == InflateBadData && has_refused_block(data + 1, size - 1)) {
    inflate_require(ours.output.size() <= produced);
    inflate_require(ours.output.empty() || memcmp(ours.output.data(), expected.data(), ours.output.size()) == 0);
    return 0;
  }
  inflate_require(ours.result == InflateOk);
  inflate_require(ours.output.size() == produced);
  inflate_require(produced == 0 || memcmp(ours.output.data(), expected.data(), produced) == 0);
  return 0;
}
