/*
 * Produces the AES counter-mode key stream with the processor's own instructions and XORs it into
 * the data in place. The caller supplies expanded round keys and must have had true from
 * aes_ni_available, since a processor without these instructions faults on them. Blocks are
 * processed in groups of four, then singly; both paths number them consecutively, so the grouping
 * does not affect the result.
 */
#include "codec/aes_ni.h"

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>
#include <wmmintrin.h>

bool aes_ni_available() {
  unsigned a, b, c, d;
  // __get_cpuid also answers false on a processor without the CPUID instruction. ECX bit 25 is
  // AES, EDX bit 26 SSE2.
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  return (c & bit_AES) && (d & bit_SSE2);
}

// The 32-bit Windows stack is only 4-byte aligned: the entries realign it for 16-byte spills.
#if defined(__i386__)
#define SFX_AES_ENTRY __attribute__((target("aes,sse2"), force_align_arg_pointer))
#else
#define SFX_AES_ENTRY __attribute__((target("aes,sse2")))
#endif
// The helpers carry the same target as the entries so that they can use the intrinsics and be
// inlined there, while the rest of the program needs no special compiler flags.
#define SFX_AES_INLINE __attribute__((target("aes,sse2"))) static inline

// The intrinsic takes the high half first, so the counter lands in the low 8 bytes: counter 1 is
// the byte 01 followed by 15 zero bytes.
SFX_AES_INLINE __m128i counter_block(uint64_t c) { return _mm_set_epi64x(0, static_cast<long long>(c)); }

SFX_AES_INLINE __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

SFX_AES_INLINE void xor_into(uint8_t* p, __m128i stream) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_xor_si128(load(p), stream));
}

SFX_AES_ENTRY void aes_ni_ctr_blocks(const uint8_t* round_keys, uint32_t rounds, uint64_t counter, uint8_t* data,
                                     uint32_t blocks) {
  // Room for 14 rounds plus the initial key; a larger rounds value would overrun it.
  __m128i k[15];
  for (uint32_t r = 0; r <= rounds; ++r) k[r] = load(round_keys + 16 * r);
  // Four blocks at a time keep the instruction's pipeline full.
  for (; blocks >= 4; blocks -= 4, counter += 4, data += 64) {
    __m128i a = _mm_xor_si128(counter_block(counter), k[0]);
    __m128i b = _mm_xor_si128(counter_block(counter + 1), k[0]);
    __m128i c = _mm_xor_si128(counter_block(counter + 2), k[0]);
    __m128i d = _mm_xor_si128(counter_block(counter + 3), k[0]);
    // The final round has its own instruction because it skips MixColumns: with 10 rounds, keys 1
    // to 9 are used here and key 10 below.
    for (uint32_t r = 1; r < rounds; ++r) {
      a = _mm_aesenc_si128(a, k[r]);
      b = _mm_aesenc_si128(b, k[r]);
      c = _mm_aesenc_si128(c, k[r]);
      d = _mm_aesenc_si128(d, k[r]);
    }
    xor_into(data, _mm_aesenclast_si128(a, k[rounds]));
    xor_into(data + 16, _mm_aesenclast_si128(b, k[rounds]));
    xor_into(data + 32, _mm_aesenclast_si128(c, k[rounds]));
    xor_into(data + 48, _mm_aesenclast_si128(d, k[rounds]));
  }
  // Handles the 0 to 3 blocks left over; 7 blocks make one group of four and three passes here.
  for (; blocks; --blocks, ++counter, data += 16) {
    __m128i a = _mm_xor_si128(counter_block(counter), k[0]);
    for (uint32_t r = 1; r < rounds; ++r) a = _mm_aesenc_si128(a, k[r]);
    xor_into(data, _mm_aesenclast_si128(a, k[rounds]));
  }
}

// The input is fully read before the output is stored, so both may be the same block.
SFX_AES_ENTRY void aes_ni_encrypt_block(const uint8_t* round_keys, uint32_t rounds, const uint8_t* in, uint8_t* out) {
  __m128i a = _mm_xor_si128(load(in), load(round_keys));
  for (uint32_t r = 1; r < rounds; ++r) a = _mm_aesenc_si128(a, load(round_keys + 16 * r));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_aesenclast_si128(a, load(round_keys + 16 * rounds)));
}

#else

bool aes_ni_available() { return false; }
void aes_ni_ctr_blocks(const uint8_t*, uint32_t, uint64_t, uint8_t*, uint32_t) {}
void aes_ni_encrypt_block(const uint8_t*, uint32_t, const uint8_t*, uint8_t*) {}

#endif
