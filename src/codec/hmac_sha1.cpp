/*
 * Computes a keyed SHA-1 code by resuming from two saved hash states, so the key is processed only
 * in hmac_sha1_init, which must run before the other calls.
 */
#include "codec/hmac_sha1.h"

#include "platform/mem.h"

// Bytes past Sha1BlockSize would be ignored, so the caller shortens longer keys first; shorter
// ones are zero-filled.
static void pad_state(uint32_t* state, const uint8_t* key, uint32_t key_length, uint8_t pad) {
  uint8_t block[Sha1BlockSize];
  for (uint32_t i = 0; i < Sha1BlockSize; ++i) block[i] = static_cast<uint8_t>((i < key_length ? key[i] : 0) ^ pad);
  Sha1 h;
  sha1_init(&h);
  mem_copy(state, h.state, sizeof h.state);
  sha1_compress(state, block);
  mem_set(block, 0, sizeof block);
}

void hmac_sha1_init(HmacSha1* mac, const uint8_t* key, uint32_t key_length) {
  uint8_t digest[Sha1DigestSize];
  if (key_length > Sha1BlockSize) {
    // A key longer than a block is replaced by its hash.
    Sha1 h;
    sha1_init(&h);
    sha1_update(&h, key, key_length);
    sha1_final(&h, digest);
    key = digest;
    key_length = Sha1DigestSize;
  }
  pad_state(mac->inner_start, key, key_length, 0x36);
  pad_state(mac->outer_start, key, key_length, 0x5C);
  // key may point into digest, so clearing waits until both pads are computed.
  mem_set(digest, 0, sizeof digest);
  hmac_sha1_restart(mac);
}

void hmac_sha1_restart(HmacSha1* mac) {
  mem_copy(mac->inner.state, mac->inner_start, sizeof mac->inner_start);
  // Counts the pad block already compressed, since SHA-1's final padding encodes the total length.
  mac->inner.length = Sha1BlockSize;
  mac->inner.fill = 0;
}

void hmac_sha1_update(HmacSha1* mac, const uint8_t* data, uint32_t n) { sha1_update(&mac->inner, data, n); }

void hmac_sha1_final(HmacSha1* mac, uint8_t* code) {
  uint8_t inner[Sha1DigestSize];
  sha1_final(&mac->inner, inner);
  Sha1 outer;
  mem_copy(outer.state, mac->outer_start, sizeof mac->outer_start);
  // With the 20-byte inner digest added, the outer hash covers 64 + 20 = 84 bytes.
  outer.length = Sha1BlockSize;
  outer.fill = 0;
  sha1_update(&outer, inner, Sha1DigestSize);
  sha1_final(&outer, code);
  hmac_sha1_restart(mac);
}
