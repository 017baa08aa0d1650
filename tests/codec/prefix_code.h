// Canonical prefix codes of RFC 1951, the way encoders assign them: shorter codes first, equal
// lengths in symbol order. Shared by the decoder's tests and fuzz targets, which build streams and
// check tables against it (no gtest, no allocation).
#pragma once

#include <stdint.h>

// codes[i] gets the code of symbol i (most significant bit first) for lengths[i] of 1 to 15 bits;
// symbols of length 0 get 0.
inline void canonical_codes(const uint32_t* lengths, uint32_t n, uint32_t* codes) {
  uint32_t count[16] = {}, next[16] = {};
  for (uint32_t i = 0; i < n; ++i) ++count[lengths[i] & 15];
  count[0] = 0;
  uint32_t c = 0;
  for (uint32_t len = 1; len < 16; ++len) next[len] = c = (c + count[len - 1]) << 1;
  for (uint32_t i = 0; i < n; ++i) codes[i] = lengths[i] ? next[lengths[i]]++ : 0;
}

// A code as the decoder meets it: its first bit in bit 0 (the input is read least significant bit
// first).
inline uint32_t reverse_bits(uint32_t code, uint32_t length) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < length; ++i) r |= ((code >> i) & 1) << (length - 1 - i);
  return r;
}
