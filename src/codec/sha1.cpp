#include "codec/sha1.h"

#include "platform/mem.h"

static inline uint32_t rol(uint32_t x, int n) { return x << n | x >> (32 - n); }

static inline uint32_t load_be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void sha1_init(Sha1* h) {
  static const uint32_t initial[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  for (int i = 0; i < 5; ++i) h->state[i] = initial[i];
  h->length = 0;
  h->fill = 0;
}

void sha1_compress(uint32_t* state, const uint8_t* block) {
  // The message schedule lives in a 16-word ring: word t is w[t & 15].
  uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int t = 0; t < 80; ++t) {
    if (t >= 16) w[t & 15] = rol(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
    uint32_t f, k;
    if (t < 20) {
      f = d ^ (b & (c ^ d));
      k = 0x5A827999u;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (t < 60) {
      f = (b & c) | (d & (b | c));
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    uint32_t next = rol(a, 5) + f + e + k + w[t & 15];
    e = d;
    d = c;
    c = rol(b, 30);
    b = a;
    a = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

void sha1_update(Sha1* h, const uint8_t* data, uint32_t n) {
  h->length += n;
  if (h->fill) {
    uint32_t take = Sha1BlockSize - h->fill;
    if (take > n) take = n;
    mem_copy(h->block + h->fill, data, take);
    h->fill += take;
    data += take;
    n -= take;
    if (h->fill < Sha1BlockSize) return;
    sha1_compress(h->state, h->block);
    h->fill = 0;
  }
  for (; n >= Sha1BlockSize; n -= Sha1BlockSize, data += Sha1BlockSize) sha1_compress(h->state, data);
  if (n) mem_copy(h->block, data, n);
  h->fill = n;
}

void sha1_final(Sha1* h, uint8_t* digest) {
  uint64_t bits = h->length * 8;
  h->block[h->fill++] = 0x80;
  if (h->fill > Sha1BlockSize - 8) {
    mem_set(h->block + h->fill, 0, Sha1BlockSize - h->fill);
    sha1_compress(h->state, h->block);
    h->fill = 0;
  }
  mem_set(h->block + h->fill, 0, Sha1BlockSize - 8 - h->fill);
  for (int i = 0; i < 8; ++i) h->block[Sha1BlockSize - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  sha1_compress(h->state, h->block);
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<uint8_t>(h->state[i / 4] >> (24 - 8 * (i % 4)));
}
