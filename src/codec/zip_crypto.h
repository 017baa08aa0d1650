// The traditional PKWARE stream cipher of ZIP members (general purpose bit 0). Three 32-bit keys
// start from fixed values, absorb the password, and are updated with every plain byte; each key
// stream byte comes from key2. The key update uses the CRC-32 table of codec/crc32.h.
#pragma once

#include <stdint.h>

#include "codec/crc32.h"

struct ZipCryptKeys {
  uint32_t key0;
  uint32_t key1;
  uint32_t key2;
};

enum : uint32_t { EncryptionHeaderSize = 12 };

void keys_reset(ZipCryptKeys* keys, const char* password);

inline void keys_update(ZipCryptKeys* keys, uint8_t plain) {
  keys->key0 = crc32_byte_step(keys->key0, plain);
  keys->key1 = (keys->key1 + (keys->key0 & 0xFF)) * 134775813u + 1;
  keys->key2 = crc32_byte_step(keys->key2, static_cast<uint8_t>(keys->key1 >> 24));
}

inline uint8_t keystream_byte(const ZipCryptKeys* keys) {
  uint32_t t = (keys->key2 & 0xFFFF) | 2;  // the low two bits of t are 1 then 0 after the OR
  return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
}

inline uint8_t crypt_decode_byte(ZipCryptKeys* keys, uint8_t cipher) {
  uint8_t plain = static_cast<uint8_t>(cipher ^ keystream_byte(keys));
  keys_update(keys, plain);
  return plain;
}

// Decrypts `count` bytes in place, in order.
void crypt_decode_run(ZipCryptKeys* keys, uint8_t* data, int64_t count);

// The encryption side, used only by tests and tools that build encrypted fixtures.
inline uint8_t crypt_encode_byte(ZipCryptKeys* keys, uint8_t plain) {
  uint8_t cipher = static_cast<uint8_t>(plain ^ keystream_byte(keys));
  keys_update(keys, plain);
  return cipher;
}

// Decrypts a copy of the 12-byte encryption header with a fresh key set from `password`: true
// when its twelfth byte equals `check_byte`. The keys are left positioned after the header.
bool crypt_header_matches(ZipCryptKeys* keys, const uint8_t* header, const char* password, uint8_t check_byte);
