// HMAC-SHA1 (RFC 2104): the authentication code of AES-encrypted members and the pseudorandom
// function of their key derivation. The key's inner and outer pads are absorbed once, so a MAC over
// a short message costs two block compressions.
#pragma once

#include <stdint.h>

#include "codec/sha1.h"

struct HmacSha1 {
  uint32_t inner_start[5];  // state after the key XOR 0x36 block
  uint32_t outer_start[5];  // state after the key XOR 0x5C block
  Sha1 inner;               // the running inner hash of the message
};

void hmac_sha1_init(HmacSha1* mac, const uint8_t* key, uint32_t key_length);
// Starts a new message with the same key.
void hmac_sha1_restart(HmacSha1* mac);
void hmac_sha1_update(HmacSha1* mac, const uint8_t* data, uint32_t n);
// The 20-byte code of the message; the key stays, hmac_sha1_restart begins the next message.
void hmac_sha1_final(HmacSha1* mac, uint8_t* code);
