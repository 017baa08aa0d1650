// Decoding speed of our Inflater against zlib and libdeflate, and of our CRC-32 against zlib's.
//
//   inflate_bench [--pairs N] ARCHIVE.zip...
//
// Built for the host (against the system's zlib and libdeflate) and for i686 Windows, where it runs
// under Wine with the module's compiler flags against the mingw build of zlib (no libdeflate there).
// Every Deflate member of the archives (traditionally encrypted ones left out) is loaded into memory
// once; each pass decodes all of them with one decoder. The machines are noisy, so the decoders take
// turns pass by pass (the order rotates), for N rounds (at least 20); the figures are the median
// output MB/s of each decoder and the median of the per-round ratios. Deflate64 members are decoded
// by ours alone and reported on their own line. Our decoder runs as the engine drives it: the
// 65,536-byte window flushed through write_output, here into the member's output buffer; zlib and
// libdeflate decode straight into that buffer. The last line is
//   ours/zlib <ratio> ours/libdeflate <ratio>
// CRC-32 is measured on both of our paths (folding where the processor has it, and slicing-by-8)
// against zlib's crc32 over the concatenated output.
#ifdef BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "codec/crc32.h"
#include "codec/inflate.h"

namespace {

struct Member {
  std::string name;
  int method;
  std::vector<uint8_t> data;
  uint64_t size;
  uint32_t crc;
};

uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
uint64_t le64(const uint8_t* p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }

bool read_all(const char* path, std::vector<uint8_t>* out) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  out->resize(static_cast<size_t>(n));
  bool ok = fread(out->data(), 1, out->size(), f) == out->size();
  fclose(f);
  return ok;
}

// Central directory walk of a plain ZIP file (Zip64 records where the sizes need them).
bool load_members(const char* path, std::vector<Member>* members) {
  std::vector<uint8_t> zip;
  if (!read_all(path, &zip) || zip.size() < 22) return false;
  size_t eocd = zip.size() - 22;
  while (le32(&zip[eocd]) != 0x06054b50) {
    if (eocd == 0 || zip.size() - eocd > 66000) return false;
    --eocd;
  }
  uint64_t entries = le16(&zip[eocd + 10]);
  uint64_t cd = le32(&zip[eocd + 16]);
  if ((entries == 0xFFFF || cd == 0xFFFFFFFF) && eocd >= 20 && le32(&zip[eocd - 20]) == 0x07064b50) {
    uint64_t z64 = le64(&zip[eocd - 20 + 8]);
    entries = le64(&zip[z64 + 32]);
    cd = le64(&zip[z64 + 48]);
  }
  size_t p = cd;
  for (uint64_t i = 0; i < entries; ++i) {
    if (p + 46 > zip.size() || le32(&zip[p]) != 0x02014b50) return false;
    uint32_t flags = le16(&zip[p + 8]);
    int method = static_cast<int>(le16(&zip[p + 10]));
    uint32_t crc = le32(&zip[p + 16]);
    uint64_t csize = le32(&zip[p + 20]), usize = le32(&zip[p + 24]);
    uint32_t name_len = le16(&zip[p + 28]), extra_len = le16(&zip[p + 30]), comment_len = le16(&zip[p + 32]);
    uint64_t offset = le32(&zip[p + 42]);
    for (size_t e = p + 46 + name_len; e + 4 <= p + 46 + name_len + extra_len;) {
      uint32_t id = le16(&zip[e]), len = le16(&zip[e + 2]);
      if (id == 1) {
        size_t q = e + 4;
        if (usize == 0xFFFFFFFF) usize = le64(&zip[q]), q += 8;
        if (csize == 0xFFFFFFFF) csize = le64(&zip[q]), q += 8;
        if (offset == 0xFFFFFFFF) offset = le64(&zip[q]);
      }
      e += 4 + len;
    }
    std::string name(reinterpret_cast<const char*>(&zip[p + 46]), name_len);
    p += 46 + name_len + extra_len + comment_len;
    if ((method != 8 && method != 9) || (flags & 1)) continue;
    size_t data = offset + 30 + le16(&zip[offset + 26]) + le16(&zip[offset + 28]);
    members->push_back(Member{name, method, std::vector<uint8_t>(zip.begin() + data, zip.begin() + data + csize), usize, crc});
  }
  return true;
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---- The three decoders, each decoding member m into out (sized to the member) ------------------

struct Sink {
  uint8_t* at;
  uint8_t* end;
};

InflateResult sink_write(void* context, const uint8_t* data, uint32_t size) {
  Sink* s = static_cast<Sink*>(context);
  if (size > static_cast<size_t>(s->end - s->at)) return InflateWriteFailed;
  memcpy(s->at, data, size);
  s->at += size;
  return InflateOk;
}

struct Ours {
  std::vector<uint8_t> window = std::vector<uint8_t>(InflateWindowBytes);
  Inflater z{};
  Ours() { z.output_window = window.data(); }
  ~Ours() { inflater_release(&z); }
  bool decode(const Member& m, uint8_t* out) {
    Sink sink{out, out + m.size};
    z.input.next = m.data.data();
    z.input.end = m.data.data() + m.data.size();
    z.input.refill = nullptr;
    z.write_output = sink_write;
    z.write_context = &sink;
    return inflater_run(&z, m.method == 9) == InflateOk && sink.at == sink.end;
  }
};

struct Zlib {
  z_stream s{};
  Zlib() { inflateInit2(&s, -15); }
  ~Zlib() { inflateEnd(&s); }
  bool decode(const Member& m, uint8_t* out) {
    inflateReset(&s);
    s.next_in = const_cast<Bytef*>(m.data.data());
    s.avail_in = static_cast<uInt>(m.data.size());
    s.next_out = out;
    s.avail_out = static_cast<uInt>(m.size);
    return inflate(&s, Z_FINISH) == Z_STREAM_END && s.total_out == m.size;
  }
};

#ifdef BENCH_LIBDEFLATE
struct Libdeflate {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  ~Libdeflate() { libdeflate_free_decompressor(d); }
  bool decode(const Member& m, uint8_t* out) {
    size_t n = 0;
    return libdeflate_deflate_decompress(d, m.data.data(), m.data.size(), out, m.size, &n) == LIBDEFLATE_SUCCESS &&
           n == m.size;
  }
};
#endif

template <typename Decoder>
double pass(Decoder& dec, const std::vector<const Member*>& members, std::vector<uint8_t>& out, uint64_t total) {
  double t0 = now();
  for (const Member* m : members)
    if (!dec.decode(*m, out.data())) {
      fprintf(stderr, "decode failed: %s\n", m->name.c_str());
      exit(1);
    }
  return total / (now() - t0) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 21;
  std::vector<Member> all;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--pairs") && i + 1 < argc) {
      pairs = std::max(20, atoi(argv[++i]));
      continue;
    }
    if (!load_members(argv[i], &all)) {
      fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
  }
  std::vector<const Member*> deflate, deflate64;
  uint64_t total = 0, total64 = 0, largest = 0, compressed = 0;
  for (const Member& m : all) {
    (m.method == 8 ? deflate : deflate64).push_back(&m);
    (m.method == 8 ? total : total64) += m.size;
    if (m.method == 8) compressed += m.data.size();
    largest = std::max(largest, m.size);
  }
  if (deflate.empty() && deflate64.empty()) {
    fprintf(stderr, "usage: inflate_bench [--pairs N] ARCHIVE.zip...  (no Deflate members found)\n");
    return 1;
  }
  std::vector<uint8_t> out(largest + 1);

  // Once for correctness: our output against the stored CRC (through zlib's crc32), and the
  // concatenated output kept for the CRC comparison.
  Ours ours;
  std::vector<uint8_t> everything;
  everything.reserve(total + total64);
  for (const Member& m : all) {
    if (!ours.decode(m, out.data()) || crc32(0, out.data(), static_cast<uInt>(m.size)) != m.crc) {
      fprintf(stderr, "wrong output for %s\n", m.name.c_str());
      return 1;
    }
    everything.insert(everything.end(), out.begin(), out.begin() + m.size);
  }
  printf("members: %zu Deflate (%.1f MB -> %.1f MB), %zu Deflate64 (%.1f MB)\n", deflate.size(), compressed / 1e6,
         total / 1e6, deflate64.size(), total64 / 1e6);

  if (!deflate.empty()) {
    Zlib zlib;
#ifdef BENCH_LIBDEFLATE
    Libdeflate libdeflate;
    const int decoders = 3;
#else
    const int decoders = 2;
#endif
    std::vector<double> s_ours, s_zlib, s_libdeflate, r_zlib, r_libdeflate;
    for (int round = 0; round < pairs; ++round) {
      double a = 0, b = 0, c = 0;
      for (int k = 0; k < decoders; ++k) switch ((round + k) % decoders) {
          case 0: a = pass(ours, deflate, out, total); break;
          case 1: b = pass(zlib, deflate, out, total); break;
#ifdef BENCH_LIBDEFLATE
          default: c = pass(libdeflate, deflate, out, total); break;
#endif
        }
      s_ours.push_back(a);
      s_zlib.push_back(b);
      r_zlib.push_back(a / b);
      if (c > 0) {
        s_libdeflate.push_back(c);
        r_libdeflate.push_back(a / c);
      }
    }
    printf("Deflate output MB/s (median of %d): ours %.1f  zlib %.1f", pairs, median(s_ours), median(s_zlib));
    if (!s_libdeflate.empty()) printf("  libdeflate %.1f", median(s_libdeflate));
    printf("\n");

    // CRC-32: our chosen path, our slicing-by-8 and zlib, in turns, two ways: over the whole output
    // at once (from memory), and window by window as the engine calls it, each 65,536-byte window
    // copied into place first (untimed), so that it is in the cache as a window the decoder has
    // just written.
    const Crc32Path chosen = crc32_path();
    for (int windows = 0; windows < 2; ++windows) {
      std::vector<uint8_t> window(InflateWindowSize);
      std::vector<double> s_crc, s_slice, s_zcrc, r_crc, r_slice;
      for (int round = 0; round < pairs; ++round) {
        double seconds[3] = {0, 0, 0};
        uint32_t results[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
          int which = (round + k) % 3;
          if (which < 2) crc32_use_path(which == 0 ? chosen : Crc32Slicing);
          uint32_t reg = 0xFFFFFFFF;
          uLong z = 0;
          size_t step = windows ? InflateWindowSize : everything.size();
          for (size_t at = 0; at < everything.size(); at += step) {
            uint32_t n = static_cast<uint32_t>(std::min(step, everything.size() - at));
            const uint8_t* p = everything.data() + at;
            if (windows) {
              memcpy(window.data(), p, n);
              p = window.data();
            }
            double t0 = now();
            if (which == 2) {
              z = crc32(z, p, static_cast<uInt>(n));
            } else {
              reg = crc32_update(reg, p, n);
            }
            seconds[which] += now() - t0;
          }
          results[which] = which == 2 ? static_cast<uint32_t>(z) : ~reg;
        }
        crc32_use_path(chosen);
        if (results[0] != results[2] || results[1] != results[2]) {
          fprintf(stderr, "CRC-32 differs from zlib's\n");
          return 1;
        }
        double mb = everything.size() / 1e6;
        s_crc.push_back(mb / seconds[0]);
        s_slice.push_back(mb / seconds[1]);
        s_zcrc.push_back(mb / seconds[2]);
        r_crc.push_back(seconds[2] / seconds[0]);
        r_slice.push_back(seconds[2] / seconds[1]);
      }
      printf("CRC-32 MB/s %s (median of %d): ours %.1f (%s)  slicing-by-8 %.1f  zlib %.1f  ours/zlib %.2f  "
             "slicing/zlib %.2f\n",
             windows ? "in 64 KiB windows" : "in one call", pairs, median(s_crc),
             chosen == Crc32Folding ? "folding" : "slicing-by-8", median(s_slice), median(s_zcrc), median(r_crc),
             median(r_slice));
    }
    if (!deflate64.empty()) {
      std::vector<double> s64;
      for (int round = 0; round < pairs; ++round) s64.push_back(pass(ours, deflate64, out, total64));
      printf("Deflate64 output MB/s (median of %d): ours %.1f\n", pairs, median(s64));
    }
    printf("ours/zlib %.2f", median(r_zlib));
    if (!r_libdeflate.empty()) printf(" ours/libdeflate %.2f", median(r_libdeflate));
    printf("\n");
  } else {
    std::vector<double> s64;
    for (int round = 0; round < pairs; ++round) s64.push_back(pass(ours, deflate64, out, total64));
    printf("Deflate64 output MB/s (median of %d): ours %.1f (zlib and libdeflate have no Deflate64)\n", pairs,
           median(s64));
  }
  return 0;
}
