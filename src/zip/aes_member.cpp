/*
 * Carries an AES member from its password to its authentication code. test_aes_password starts the
 * cipher state in engine_state, each refill advances it in order, and aes_member_authentic ends
 * the run. aes_reserve_code has to come before the first refill, or the code would be handed out
 * as data.
 */
#include "zip/aes_member.h"

#include "codec/zip_aes.h"
#include "codec/zip_crypto.h"
#include "zip/archive_input.h"
#include "zip/engine_state.h"

uint32_t aes_header_size() {
  uint32_t salt = zip_aes_salt_size(engine_state.aes.strength);
  return salt ? salt + ZipAesVerifierSize : 0;
}

void aes_reserve_code() {
  EngineState& e = engine_state;
  // With 9 bytes left the count becomes 0 and the member cannot pass; with exactly 10 it is an
  // empty member.
  e.aes_cut_short = e.member_bytes_left < static_cast<int64_t>(ZipAesCodeSize);
  e.member_bytes_left = e.aes_cut_short ? 0 : e.member_bytes_left - ZipAesCodeSize;
}

bool test_aes_password(const uint8_t* header, const char* password) {
  EngineState& e = engine_state;
  if (!zip_aes_begin(&e.zip_aes, e.aes.strength, password, header)) return false;
  // The buffer may reach past the member, and those bytes must stay out of the cipher.
  int64_t n = e.bytes_left < e.member_bytes_left ? e.bytes_left : e.member_bytes_left;
  if (n > 0) zip_aes_decrypt(&e.zip_aes, e.read_pos, static_cast<uint32_t>(n));
  return true;
}

void decrypt_member_bytes(uint8_t* data, int64_t n) {
  EngineState& e = engine_state;
  if (n <= 0) return;
  if (e.aes.aes) {
    zip_aes_decrypt(&e.zip_aes, data, static_cast<uint32_t>(n));  // a refill is at most one buffer
  } else {
    crypt_decode_run(&e.keys, data, n);
  }
}

bool aes_member_authentic() {
  EngineState& e = engine_state;
  if (e.bytes_left > 0) e.read_pos += e.bytes_left;
  e.bytes_left = 0;
  // Left at -1, the release below would start reading the code one byte late.
  if (e.member_bytes_left < 0) e.member_bytes_left = 0;  // the reader's mark of the data's end
  while (e.member_bytes_left > 0 && input_next_byte() >= 0) {
    e.read_pos += e.bytes_left;
    e.bytes_left = 0;
  }
  bool complete = e.member_bytes_left == 0 && !e.aes_cut_short;
  input_release_limit();
  uint8_t stored[ZipAesCodeSize];
  bool read = input_read(stored, ZipAesCodeSize) == ZipAesCodeSize;
  input_limit_to_member();
  return complete && read && zip_aes_authentic(&e.zip_aes, stored);
}
