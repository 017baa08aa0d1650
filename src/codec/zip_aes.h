// AES encryption of ZIP members in the published AE-1/AE-2 format. A member's stored data are
//
//   salt (8, 12 or 16 bytes for strength 1, 2, 3) | password verifier (2) | encrypted data | code (10)
//
// PBKDF2-HMAC-SHA1 with 1,000 iterations over the password and the salt gives 2 * key length + 2
// bytes: the AES key (16, 24 or 32 bytes), the HMAC-SHA1 key of the same length and the verifier.
// The data are AES in counter mode (aes_ctr.h); the code is the first 10 bytes of the HMAC-SHA1 of
// the encrypted data.
#pragma once

#include <stdint.h>

#include "codec/aes_ctr.h"
#include "codec/hmac_sha1.h"

enum : uint32_t {
  ZipAesVerifierSize = 2,
  ZipAesCodeSize = 10,
  ZipAesIterations = 1000,
  ZipAesMaxHeader = 16 + ZipAesVerifierSize,  // the largest salt and the verifier
};

struct ZipAes {
  AesCtr ctr;
  HmacSha1 mac;
};

// 8, 12 or 16 for strength 1, 2, 3; 0 for an unknown strength.
uint32_t zip_aes_salt_size(uint32_t strength);
// Sets up `aes` from the password and `salt` (zip_aes_salt_size bytes) and writes the verifier.
// False for an unknown strength.
bool zip_aes_derive(ZipAes* aes, uint32_t strength, const char* password, const uint8_t* salt, uint8_t* verifier);
// `header` is the salt followed by the verifier: true when the password's verifier matches, and
// `aes` is then ready for the data.
bool zip_aes_begin(ZipAes* aes, uint32_t strength, const char* password, const uint8_t* header);
// The authentication covers the encrypted bytes, so decryption absorbs them first.
void zip_aes_decrypt(ZipAes* aes, uint8_t* data, uint32_t n);
void zip_aes_encrypt(ZipAes* aes, uint8_t* data, uint32_t n);
// Writes the 10-byte code of all data so far.
void zip_aes_code(ZipAes* aes, uint8_t* code);
// True when the 10 stored bytes equal the code of all data decrypted so far.
bool zip_aes_authentic(ZipAes* aes, const uint8_t* stored);
