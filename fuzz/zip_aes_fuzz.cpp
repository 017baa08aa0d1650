// The decryption of AES member data, fed in pieces of any size as the archive input's refills do:
// the table code and AES-NI must give the same plain text and the same authentication verdict as
// one call over the whole data, and nothing may read or write outside the data.
//
// Input: byte 0 strength (low two bits, 0 taken as 3) and whether to derive the keys from a
// password (bit 7; slow, so only for those inputs), byte 1 the piece size, byte 2 the password
// length (low 4 bits); then the password, then the member's stored data (salt, verifier, data,
// code). Without the password bit, the salt bytes stand for the keys directly.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "codec/aes_ctr.h"
#include "codec/aes_ni.h"
#include "codec/zip_aes.h"
#include "fuzz_check.h"

static void keys_from_input(ZipAes* aes, const std::vector<uint8_t>& salt, uint32_t key_length, AesEngine engine) {
  uint8_t key[32] = {};
  for (size_t i = 0; i < key_length; ++i) key[i] = salt.empty() ? 0 : salt[i % salt.size()];
  aes_ctr_init(&aes->ctr, key, key_length, engine);
  hmac_sha1_init(&aes->mac, key, key_length);
}

// Decrypts `data` in pieces; returns whether the code matched.
static bool decrypt_pieces(ZipAes* aes, std::vector<uint8_t>* data, const uint8_t* code, size_t piece) {
  for (size_t at = 0; at < data->size(); at += piece) {
    size_t n = data->size() - at < piece ? data->size() - at : piece;
    zip_aes_decrypt(aes, data->data() + at, static_cast<uint32_t>(n));
  }
  return zip_aes_authentic(aes, code);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 3 || size > 1 << 16) return 0;
  uint32_t strength = input[0] & 3 ? input[0] & 3 : 3;
  bool derive = input[0] & 0x80;
  size_t piece = input[1] ? input[1] : 4096;
  size_t password_length = input[2] & 15;
  if (size < 3 + password_length) return 0;
  std::string password(reinterpret_cast<const char*>(input + 3), password_length);
  password = password.c_str();  // the engine's passwords end at the first NUL
  const uint8_t* member = input + 3 + password_length;
  size_t member_size = size - 3 - password_length;
  uint32_t header = zip_aes_salt_size(strength) + ZipAesVerifierSize;
  if (member_size < header + ZipAesCodeSize) return 0;
  std::vector<uint8_t> salt(member, member + header - ZipAesVerifierSize);
  std::vector<uint8_t> data(member + header, member + member_size - ZipAesCodeSize);
  uint8_t code[ZipAesCodeSize];
  memcpy(code, member + member_size - ZipAesCodeSize, ZipAesCodeSize);

  std::vector<AesEngine> engines = {AesEngine::Portable};
  if (aes_ni_available()) engines.push_back(AesEngine::Instructions);
  std::vector<uint8_t> reference;
  bool reference_verdict = false;
  // The derivation (PBKDF2, 1000 rounds) costs more than everything else in a run, and mutations
  // mostly leave strength, password and salt alone: the last derivation is kept and reused for the
  // same three, as its result is a pure function of them (the standard vectors test it).
  static std::string derived_for;
  static ZipAes derived;
  if (derive) {
    std::string key = std::to_string(strength) + '/' + password + '/' +
                      std::string(reinterpret_cast<const char*>(member), header - ZipAesVerifierSize);
    if (key != derived_for) {
      zip_aes_begin(&derived, strength, password.c_str(), member);
      derived_for = key;
    }
  }
  for (size_t round = 0; round < 2 * engines.size(); ++round) {
    AesEngine engine = engines[round / 2];
    size_t step = round % 2 ? piece : data.size() + 1;
    ZipAes aes;
    if (derive) {
      // The derivation picks the best engine; the one under test takes its place.
      aes = derived;
      aes.ctr.engine = engine;
    } else {
      keys_from_input(&aes, salt, 2 * zip_aes_salt_size(strength), engine);
    }
    std::vector<uint8_t> plain = data;
    bool verdict = decrypt_pieces(&aes, &plain, code, step);
    if (round == 0) {
      reference = plain;
      reference_verdict = verdict;
    } else {
      FUZZ_CHECK(plain == reference);
      FUZZ_CHECK(verdict == reference_verdict);
    }
  }
  return 0;
}
