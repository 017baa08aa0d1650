/*
 * Turns a password and salt into a cipher key, a MAC key and a verifier, then runs member data
 * through AES counter mode and HMAC-SHA1. A ZipAes has to be set up by zip_aes_derive or
 * zip_aes_begin before data pass through it. Buffers then go in stream order, because the counter
 * and the MAC both carry state between calls, and the code is taken after the last one.
 */
#include "codec/zip_aes.h"

#include "codec/pbkdf2.h"
#include "platform/mem.h"
#include "platform/str.h"

uint32_t zip_aes_salt_size(uint32_t strength) { return strength >= 1 && strength <= 3 ? 4 + 4 * strength : 0; }

bool zip_aes_derive(ZipAes* aes, uint32_t strength, const char* password, const uint8_t* salt, uint8_t* verifier) {
  uint32_t salt_size = zip_aes_salt_size(strength);
  if (!salt_size) return false;
  uint32_t key_length = 2 * salt_size;
  // Room for strength 3: two 32-byte keys and the verifier, 66 bytes. Strength 1 uses 34: AES key
  // at 0, MAC key at 16, verifier at 32.
  uint8_t keys[2 * 32 + ZipAesVerifierSize];
  pbkdf2_hmac_sha1(reinterpret_cast<const uint8_t*>(password), str_length(password), salt, salt_size,
                   ZipAesIterations, keys, 2 * key_length + ZipAesVerifierSize);
  aes_ctr_init(&aes->ctr, keys, key_length, aes_best_engine());
  hmac_sha1_init(&aes->mac, keys + key_length, key_length);
  verifier[0] = keys[2 * key_length];
  verifier[1] = keys[2 * key_length + 1];
  mem_set(keys, 0, sizeof keys);
  return true;
}

bool zip_aes_begin(ZipAes* aes, uint32_t strength, const char* password, const uint8_t* header) {
  uint8_t verifier[ZipAesVerifierSize];
  if (!zip_aes_derive(aes, strength, password, header, verifier)) return false;
  const uint8_t* stored = header + zip_aes_salt_size(strength);
  // Two bytes let about one wrong password in 65,536 through, so only zip_aes_authentic settles
  // the matter.
  return verifier[0] == stored[0] && verifier[1] == stored[1];
}

void zip_aes_decrypt(ZipAes* aes, uint8_t* data, uint32_t n) {
  hmac_sha1_update(&aes->mac, data, n);
  aes_ctr_xor(&aes->ctr, data, n);
}

void zip_aes_encrypt(ZipAes* aes, uint8_t* data, uint32_t n) {
  aes_ctr_xor(&aes->ctr, data, n);
  hmac_sha1_update(&aes->mac, data, n);
}

void zip_aes_code(ZipAes* aes, uint8_t* code) {
  uint8_t full[Sha1DigestSize];
  hmac_sha1_final(&aes->mac, full);
  mem_copy(code, full, ZipAesCodeSize);
}

bool zip_aes_authentic(ZipAes* aes, const uint8_t* stored) {
  uint8_t code[ZipAesCodeSize];
  zip_aes_code(aes, code);
  // Differences are collected, not returned at the first mismatch, so the loop runs its full
  // length wherever the codes differ.
  uint8_t diff = 0;
  for (uint32_t i = 0; i < ZipAesCodeSize; ++i) diff |= static_cast<uint8_t>(code[i] ^ stored[i]);
  return diff == 0;
}
