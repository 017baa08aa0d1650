#include "codec/crc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define SFX_CRC32_FOLDING 1
#endif

uint32_t crc32_table[256];

namespace {

// slices[k][i]: the register after the byte i and k + 1 zero bytes (crc32_table: no zero byte).
uint32_t slices[7][256];
Crc32Path path;
bool folding_available;

inline uint32_t load_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Head bytes up to 8-byte alignment, then 8 bytes a step (the first 4 XORed into the register, all 8
// looked up at once in the table of their distance from the end of the step), then the tail.
uint32_t update_slicing(uint32_t crc, const uint8_t* data, uint32_t length) {
  while (length && (reinterpret_cast<uintptr_t>(data) & 7)) {
    crc = crc32_byte_step(crc, *data++);
    --length;
  }
  while (length >= 8) {
    uint32_t a = load_le32(data) ^ crc;
    uint32_t b = load_le32(data + 4);
    crc = slices[6][a & 0xFF] ^ slices[5][(a >> 8) & 0xFF] ^ slices[4][(a >> 16) & 0xFF] ^ slices[3][a >> 24] ^
          slices[2][b & 0xFF] ^ slices[1][(b >> 8) & 0xFF] ^ slices[0][(b >> 16) & 0xFF] ^ crc32_table[b >> 24];
    data += 8;
    length -= 8;
  }
  while (length--) crc = crc32_byte_step(crc, *data++);
  return crc;
}

#ifdef SFX_CRC32_FOLDING
// Folding constants of the reflected polynomial, as x^n mod P(x) bit-reflected and shifted by one
// (Gopal et al., "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ", Intel 2009):
// fold 4 x 128 bits by 512 bits, fold 128 bits by 128, 96 to 64 bits, then Barrett reduction with
// P(x) and u = x^64 / P(x).
const uint64_t fold_512[2] = {0x154442bd4, 0x1c6e41596};
const uint64_t fold_128[2] = {0x1751997d0, 0x0ccaa009e};
const uint64_t fold_64 = 0x163cd6124;
const uint64_t barrett[2] = {0x1db710641, 0x1f7011641};

// Unaligned 16-byte load (a macro: a helper function would need the target attribute too).
#define SFX_LOAD(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))

// length is a multiple of 16, at least 64. Unaligned loads only; the stack of an i686 thread is
// only 4-byte aligned, so the function realigns its own frame for spilled vectors.
__attribute__((target("sse2,pclmul"), force_align_arg_pointer)) uint32_t fold(uint32_t crc, const uint8_t* data,
                                                                             uint32_t length) {
  __m128i x1 = _mm_xor_si128(SFX_LOAD(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = SFX_LOAD(data + 16), x3 = SFX_LOAD(data + 32), x4 = SFX_LOAD(data + 48);
  __m128i k = SFX_LOAD(fold_512);
  data += 64;
  length -= 64;
  while (length >= 64) {
    __m128i l1 = _mm_clmulepi64_si128(x1, k, 0x00), l2 = _mm_clmulepi64_si128(x2, k, 0x00);
    __m128i l3 = _mm_clmulepi64_si128(x3, k, 0x00), l4 = _mm_clmulepi64_si128(x4, k, 0x00);
    x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x11), l1), SFX_LOAD(data));
    x2 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x2, k, 0x11), l2), SFX_LOAD(data + 16));
    x3 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x3, k, 0x11), l3), SFX_LOAD(data + 32));
    x4 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x4, k, 0x11), l4), SFX_LOAD(data + 48));
    data += 64;
    length -= 64;
  }
  k = SFX_LOAD(fold_128);
  x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x11), _mm_clmulepi64_si128(x1, k, 0x00)), x2);
  x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x11), _mm_clmulepi64_si128(x1, k, 0x00)), x3);
  x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x11), _mm_clmulepi64_si128(x1, k, 0x00)), x4);
  while (length >= 16) {
    x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x11), _mm_clmulepi64_si128(x1, k, 0x00)),
                       SFX_LOAD(data));
    data += 16;
    length -= 16;
  }
  // 128 bits to 64, then to 32 by Barrett reduction.
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  x2 = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&fold_64));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2);
  k = SFX_LOAD(barrett);
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), k, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

#undef SFX_LOAD

bool cpu_has_folding() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  return (d & bit_SSE2) && (c & bit_PCLMUL);
}
#endif

}  // namespace

void crc32_build_table() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    crc32_table[i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = crc32_table[i];
    for (int k = 0; k < 7; ++k) slices[k][i] = c = crc32_table[c & 0xFF] ^ (c >> 8);
  }
#ifdef SFX_CRC32_FOLDING
  folding_available = cpu_has_folding();
#endif
  path = folding_available ? Crc32Folding : Crc32Slicing;
}

uint32_t crc32_update(uint32_t crc, const uint8_t* data, uint32_t length) {
  if (crc32_table[1] == 0) crc32_build_table();
#ifdef SFX_CRC32_FOLDING
  if (path == Crc32Folding && length >= 64) {
    uint32_t whole = length & ~15u;
    crc = fold(crc, data, whole);
    data += whole;
    length -= whole;
  }
#endif
  return update_slicing(crc, data, length);
}

Crc32Path crc32_path() {
  if (crc32_table[1] == 0) crc32_build_table();
  return path;
}

bool crc32_use_path(Crc32Path p) {
  if (crc32_table[1] == 0) crc32_build_table();
  if (p == Crc32Folding && !folding_available) return false;
  path = p;
  return true;
}
