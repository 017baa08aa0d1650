// SHA-1 (FIPS 180-1): the hash under the HMAC and the key derivation of AES-encrypted members.
#pragma once

#include <stdint.h>

enum : uint32_t { Sha1BlockSize = 64, Sha1DigestSize = 20 };

struct Sha1 {
  uint32_t state[5];
  uint64_t length;  // bytes absorbed so far
  uint8_t block[Sha1BlockSize];
  uint32_t fill;  // bytes waiting in block
};

void sha1_init(Sha1* h);
void sha1_update(Sha1* h, const uint8_t* data, uint32_t n);
// Writes the 20-byte digest; `h` must be initialised again before further use.
void sha1_final(Sha1* h, uint8_t* digest);
// One 64-byte block into the state, without padding or length: the building block of the HMAC's
// precomputed inner and outer states.
void sha1_compress(uint32_t* state, const uint8_t* block);
