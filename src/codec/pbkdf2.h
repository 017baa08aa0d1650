// PBKDF2 with HMAC-SHA1 (RFC 2898 / RFC 6070): the keys of an AES-encrypted member come from its
// password and salt through this derivation.
#pragma once

#include <stdint.h>

// Writes `out_length` bytes of key material derived with `iterations` rounds (at least 1).
void pbkdf2_hmac_sha1(const uint8_t* password, uint32_t password_length, const uint8_t* salt, uint32_t salt_length,
                      uint32_t iterations, uint8_t* out, uint32_t out_length);
