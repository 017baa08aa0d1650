// The AES block cipher (FIPS-197), encryption direction only: the counter mode of AES-encrypted
// members never runs the inverse cipher. Portable code over four 1 KiB lookup tables that are
// computed on first use (zero-initialised data, no constructor), plus the S-box for the last round.
#pragma once

#include <stdint.h>

enum : uint32_t { AesBlockSize = 16, AesMaxRounds = 14 };

struct AesKey {
  // Round keys as big-endian words: 4 per round plus the initial 4.
  uint32_t words[4 * (AesMaxRounds + 1)];
  uint32_t rounds;  // 10, 12 or 14
};

// `key_length` 16, 24 or 32 bytes; false (nothing set) for any other length.
bool aes_set_key(AesKey* key, const uint8_t* bytes, uint32_t key_length);
// Two blocks, each as four big-endian words, in place. Two independent blocks run faster than one
// after the other (one block's lookups wait while the other's proceed); `a` and `b` may be the
// same block.
void aes_encrypt_pair(const AesKey* key, uint32_t* a, uint32_t* b);
// Counter mode's key stream XORed into `count` blocks of `data`, where block n's counter block is
// the big-endian words (w0 + (n << 24), w1, 0, 0): the counter blocks of a run share all but their
// first byte, so count is 1 .. 256 - (w0 >> 24).
void aes_xor_counter_run(const AesKey* key, uint32_t w0, uint32_t w1, uint8_t* data, uint32_t count);
// One block; `in` and `out` may be the same.
void aes_encrypt_block(const AesKey* key, const uint8_t* in, uint8_t* out);
