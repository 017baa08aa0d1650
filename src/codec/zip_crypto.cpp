/*
 * Runs the three-key stream cipher over passwords, headers and member data; every decoded byte
 * changes the keys, so bytes must be decoded in order and once.
 */
#include "codec/zip_crypto.h"

void keys_reset(ZipCryptKeys* keys, const char* password) {
  // Entry 1 of a built table is nonzero, so zero means not built yet.
  if (crc32_table[1] == 0) crc32_build_table();
  keys->key0 = 0x12345678u;
  keys->key1 = 0x23456789u;
  keys->key2 = 0x34567890u;
  for (const char* p = password; *p; ++p) keys_update(keys, static_cast<uint8_t>(*p));
}

void crypt_decode_run(ZipCryptKeys* keys, uint8_t* data, int64_t count) {
  for (int64_t i = 0; i < count; ++i) data[i] = crypt_decode_byte(keys, data[i]);
}

bool crypt_header_matches(ZipCryptKeys* keys, const uint8_t* header, const char* password, uint8_t check_byte) {
  keys_reset(keys, password);
  uint8_t last = 0;
  for (uint32_t i = 0; i < EncryptionHeaderSize; ++i) last = crypt_decode_byte(keys, header[i]);
  return last == check_byte;
}
