/*
 * Derives the key one digest-sized block at a time, XORing a chain of HMAC outputs into each,
 * until out_length bytes are written. One keyed HMAC record serves every block.
 */
#include "codec/pbkdf2.h"

#include "codec/hmac_sha1.h"
#include "platform/mem.h"

void pbkdf2_hmac_sha1(const uint8_t* password, uint32_t password_length, const uint8_t* salt, uint32_t salt_length,
                      uint32_t iterations, uint8_t* out, uint32_t out_length) {
  HmacSha1 mac;
  hmac_sha1_init(&mac, password, password_length);
  uint8_t u[Sha1DigestSize], t[Sha1DigestSize];
  for (uint32_t index = 1; out_length; ++index) {
    // T_i = U_1 ^ U_2 ^ ... with U_1 = PRF(salt || INT_BE(i)) and U_j = PRF(U_{j-1}).
    uint8_t be[4] = {static_cast<uint8_t>(index >> 24), static_cast<uint8_t>(index >> 16),
                     static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)};
    // No init comes between messages, so the loops rely on hmac_sha1_final leaving the record
    // ready for the next one under the same key.
    hmac_sha1_update(&mac, salt, salt_length);
    hmac_sha1_update(&mac, be, 4);
    hmac_sha1_final(&mac, u);
    mem_copy(t, u, Sha1DigestSize);
    for (uint32_t j = 1; j < iterations; ++j) {
      hmac_sha1_update(&mac, u, Sha1DigestSize);
      hmac_sha1_final(&mac, u);
      for (uint32_t k = 0; k < Sha1DigestSize; ++k) t[k] ^= u[k];
    }
    // The last block may be cut short: 32 bytes take 20 from block 1 and 12 from block 2.
    uint32_t take = out_length < Sha1DigestSize ? out_length : Sha1DigestSize;
    mem_copy(out, t, take);
    out += take;
    out_length -= take;
  }
  mem_set(u, 0, sizeof u);
  mem_set(t, 0, sizeof t);
  mem_set(&mac, 0, sizeof mac);
}
