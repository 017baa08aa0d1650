// Cost of decrypting AES members next to the cost of decoding them.
//
//   aes_bench [--pairs N]
//
// Members are made here: text-like and binary-like data compressed by zlib (level 6), so that the
// decoder sees typical ratios. Each round decodes every member with our Inflater and decrypts its
// compressed bytes as the engine does (zip_aes_decrypt in 8,192-byte refills: HMAC-SHA1 and
// AES-256 counter mode) with the tables and, when the processor has them, with AES-NI; the order
// rotates round by round. The counter mode and the HMAC are also timed alone. Figures are medians
// of the rounds; the ratios are per round, so each compares runs made a moment apart. The last
// line is
//   counter-tables/decoder <ratio> decrypt-tables/decoder <ratio> decrypt-aes-ni/decoder <ratio>
// (AES-256; counter mode alone on the tables, counter mode with HMAC on the tables and on AES-NI),
// where a ratio below 1 means that costs less time than decoding the same member.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/aes_ni.h"
#include "codec/hmac_sha1.h"
#include "codec/inflate.h"
#include "codec/zip_aes.h"

namespace {

struct Member {
  std::vector<uint8_t> packed;
  size_t size;
};

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<uint8_t> text_like(size_t n, uint32_t seed) {
  static const char* words[] = {"the ", "archive ", "member ", "of ", "setup ", "file ", "data ", "and ",
                                "window ", "folder ", "program ", "\n", "value=", "42 ", "Install ", "path "};
  std::vector<uint8_t> out;
  uint32_t x = seed;
  while (out.size() < n) {
    x = x * 1103515245 + 12345;
    const char* w = words[(x >> 16) % 16];
    out.insert(out.end(), w, w + strlen(w));
  }
  out.resize(n);
  return out;
}

std::vector<uint8_t> binary_like(size_t n, uint32_t seed) {
  // Runs of structure (like code and tables) between noise.
  std::vector<uint8_t> out(n);
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525 + 1013904223;
    out[i] = (i / 512) % 3 == 0 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>((i * 7) ^ (i >> 5));
  }
  return out;
}

Member make(const std::vector<uint8_t>& plain) {
  z_stream s{};
  deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Member m;
  m.size = plain.size();
  m.packed.resize(deflateBound(&s, plain.size()));
  s.next_in = const_cast<Bytef*>(plain.data());
  s.avail_in = static_cast<uInt>(plain.size());
  s.next_out = m.packed.data();
  s.avail_out = static_cast<uInt>(m.packed.size());
  deflate(&s, Z_FINISH);
  m.packed.resize(s.total_out);
  deflateEnd(&s);
  return m;
}

InflateResult discard(void*, const uint8_t*, uint32_t) { return InflateOk; }

double decode_all(const std::vector<Member>& members, Inflater* z) {
  double t0 = now();
  for (const Member& m : members) {
    z->input.next = m.packed.data();
    z->input.end = m.packed.data() + m.packed.size();
    z->input.refill = nullptr;
    z->write_output = discard;
    if (inflater_run(z, false) != 0) {
      fprintf(stderr, "decode failed\n");
      exit(1);
    }
  }
  return now() - t0;
}

enum class Work { Decrypt, CounterOnly, CodeOnly };

// As the engine does it: the member's compressed bytes in 8,192-byte refills.
double decrypt_all(const std::vector<Member>& members, std::vector<uint8_t>& scratch, AesEngine engine,
                   uint32_t strength, Work work) {
  ZipAes aes;
  uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, verifier[2];
  zip_aes_derive(&aes, strength, "bench password", salt, verifier);  // outside the timing below
  aes.ctr.engine = engine;
  double t = 0;
  for (const Member& m : members) {
    ZipAes member = aes;
    memcpy(scratch.data(), m.packed.data(), m.packed.size());
    double t0 = now();
    for (size_t at = 0; at < m.packed.size(); at += 8192) {
      uint8_t* p = scratch.data() + at;
      uint32_t n = static_cast<uint32_t>(std::min<size_t>(8192, m.packed.size() - at));
      if (work == Work::Decrypt) zip_aes_decrypt(&member, p, n);
      if (work == Work::CounterOnly) aes_ctr_xor(&member.ctr, p, n);
      if (work == Work::CodeOnly) hmac_sha1_update(&member.mac, p, n);
    }
    uint8_t code[ZipAesCodeSize];
    zip_aes_code(&member, code);
    t += now() - t0;
    if (code[0] == 0x5A && code[1] == 0xA5 && scratch[0] == 0x11) printf(" ");  // keeps the results alive
  }
  return t;
}

struct Contender {
  const char* name;
  AesEngine engine;
  uint32_t strength;
  Work work;
  std::vector<double> speed, ratio;
};

}  // namespace

int main(int argc, char** argv) {
  int pairs = 21;
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--pairs") && i + 1 < argc) pairs = std::max(5, atoi(argv[++i]));
  std::vector<Member> members;
  for (uint32_t k = 0; k < 4; ++k) {
    members.push_back(make(text_like(4000000, k + 1)));
    members.push_back(make(binary_like(2000000, k + 7)));
  }
  size_t packed = 0, plain = 0, largest = 0;
  for (const Member& m : members) {
    packed += m.packed.size();
    plain += m.size;
    largest = std::max(largest, m.packed.size());
  }
  printf("members: %zu (%.1f MB compressed -> %.1f MB); AES-NI %s\n", members.size(), packed / 1e6, plain / 1e6,
         aes_ni_available() ? "present" : "absent");
  std::vector<uint8_t> window(InflateWindowBytes), scratch(largest);
  Inflater z{};
  z.output_window = window.data();
  std::vector<Contender> all = {
      {"AES-256 + HMAC, tables", AesEngine::Portable, 3, Work::Decrypt, {}, {}},
      {"AES-128 + HMAC, tables", AesEngine::Portable, 1, Work::Decrypt, {}, {}},
      {"AES-256 counter only, tables", AesEngine::Portable, 3, Work::CounterOnly, {}, {}},
      {"AES-128 counter only, tables", AesEngine::Portable, 1, Work::CounterOnly, {}, {}},
      {"HMAC-SHA1 only", AesEngine::Portable, 3, Work::CodeOnly, {}, {}},
  };
  if (aes_ni_available()) {
    all.push_back({"AES-256 + HMAC, AES-NI", AesEngine::Instructions, 3, Work::Decrypt, {}, {}});
    all.push_back({"AES-256 counter only, AES-NI", AesEngine::Instructions, 3, Work::CounterOnly, {}, {}});
  }
  std::vector<double> decoder;
  size_t n = all.size() + 1;
  for (int round = 0; round < pairs; ++round) {
    std::vector<double> t(n);
    for (size_t k = 0; k < n; ++k) {
      size_t which = (round + k) % n;
      if (which == 0) {
        t[0] = decode_all(members, &z);
      } else {
        Contender& c = all[which - 1];
        t[which] = decrypt_all(members, scratch, c.engine, c.strength, c.work);
      }
    }
    decoder.push_back(packed / t[0] / 1e6);
    for (size_t i = 0; i < all.size(); ++i) {
      all[i].speed.push_back(packed / t[i + 1] / 1e6);
      all[i].ratio.push_back(t[i + 1] / t[0]);
    }
  }
  inflater_release(&z);
  printf("compressed MB/s, median of %d rounds; time against the decoder's on the same bytes, median of the "
         "per-round ratios\n",
         pairs);
  printf("  %-30s %7.1f MB/s  (output %.1f MB/s)\n", "Deflate decoder", median(decoder),
         median(decoder) * plain / packed);
  for (Contender& c : all)
    printf("  %-30s %7.1f MB/s  %.2f x decoder\n", c.name, median(c.speed), median(c.ratio));
  printf("counter-tables/decoder %.2f decrypt-tables/decoder %.2f decrypt-aes-ni/decoder %.2f\n",
         median(all[2].ratio), median(all[0].ratio), aes_ni_available() ? median(all[5].ratio) : 0.0);
  return 0;
}
