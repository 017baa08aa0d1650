// Deflate decoder: two input drivers must agree, and zlib (raw streams) is the oracle for every
// stream it decodes completely.
#include <zlib.h>

#include "inflate_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  inflate_fuzz::check(data, size, false);
  if (size < 2) return 0;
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
  if (r == Z_STREAM_END) {
    inflate_fuzz::Run ours = inflate_fuzz::decode(data + 1, size - 1, false, 0);
    if (ours.result != 0 || ours.output.size() != produced ||
        (produced && memcmp(ours.output.data(), expected.data(), produced) != 0))
      abort();
  }
  return 0;
}
