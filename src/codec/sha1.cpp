/*
 * Hashes a message supplied in pieces of any size: sha1_init, then sha1_update as often as needed,
 * then sha1_final once. Whole blocks go through sha1_compress into the five state words, while a
 * remainder waits in the record's block buffer. Between calls fill stays below Sha1BlockSize,
 * which sha1_final needs for its first padding byte.
 */
#include "codec/sha1.h"

#include "platform/mem.h"

// n must be 1 to 31, since a shift by 32 is undefined.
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

// Word t of the message schedule, kept in a 16-word ring (word t is w[t & 15]).
static inline uint32_t schedule(uint32_t* w, int t) {
  // Modulo 16 the indexes mean t-3, t-8, t-14 and t-16: word 16 reads slots 13, 8, 2 and 0, then
  // replaces slot 0. Each t must therefore be asked for once, in rising order.
  if (t >= 16) w[t & 15] = rol(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
  return w[t & 15];
}

// One round with the five working words named in their roles for it: instead of moving the words
// along after each round, the next round names them one place further.
#define SHA1_ROUND(a, b, c, d, e, f, k, t)          \
  {                                                 \
    e += rol(a, 5) + (f) + k + schedule(w, t);      \
    b = rol(b, 30);                                 \
  }
// Rounds first .. first + 19, five at a time, with the stage's function of b, c, d and constant.
#define SHA1_STAGE(first, F, k)                                 \
  for (int t = first; t < first + 20; t += 5) {                 \
    SHA1_ROUND(a, b, c, d, e, F(b, c, d), k, t)                 \
    SHA1_ROUND(e, a, b, c, d, F(a, b, c), k, t + 1)             \
    SHA1_ROUND(d, e, a, b, c, F(e, a, b), k, t + 2)             \
    SHA1_ROUND(c, d, e, a, b, F(d, e, a), k, t + 3)             \
    SHA1_ROUND(b, c, d, e, a, F(c, d, e), k, t + 4)             \
  }
#define SHA1_CHOOSE(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define SHA1_PARITY(x, y, z) ((x) ^ (y) ^ (z))
#define SHA1_MAJORITY(x, y, z) (((x) & (y)) | ((z) & ((x) | (y))))

void sha1_compress(uint32_t* state, const uint8_t* block) {
  uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  // Five rounds bring the names back to their starting roles, so each loop pass and each stage can
  // begin with a again.
  SHA1_STAGE(0, SHA1_CHOOSE, 0x5A827999u)
  SHA1_STAGE(20, SHA1_PARITY, 0x6ED9EBA1u)
  SHA1_STAGE(40, SHA1_MAJORITY, 0x8F1BBCDCu)
  SHA1_STAGE(60, SHA1_PARITY, 0xCA62C1D6u)
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

#undef SHA1_ROUND
#undef SHA1_STAGE
#undef SHA1_CHOOSE
#undef SHA1_PARITY
#undef SHA1_MAJORITY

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
  // Whole blocks are compressed straight from the caller's data, with no copy; only the tail is
  // buffered.
  for (; n >= Sha1BlockSize; n -= Sha1BlockSize, data += Sha1BlockSize) sha1_compress(h->state, data);
  if (n) mem_copy(h->block, data, n);
  h->fill = n;
}

void sha1_final(Sha1* h, uint8_t* digest) {
  // Taken before padding, which must not count towards the length.
  uint64_t bits = h->length * 8;
  h->block[h->fill++] = 0x80;
  // The length needs the last 8 bytes. With 55 bytes buffered, the marker makes 56 and all fits in
  // one block; with 56 it makes 57, so this block is zero-filled and the length goes into another.
  if (h->fill > Sha1BlockSize - 8) {
    mem_set(h->block + h->fill, 0, Sha1BlockSize - h->fill);
    sha1_compress(h->state, h->block);
    h->fill = 0;
  }
  mem_set(h->block + h->fill, 0, Sha1BlockSize - 8 - h->fill);
  // Stored big-endian, filling backwards from the block's last byte.
  for (int i = 0; i < 8; ++i) h->block[Sha1BlockSize - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  sha1_compress(h->state, h->block);
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<uint8_t>(h->state[i / 4] >> (24 - 8 * (i % 4)));
}
