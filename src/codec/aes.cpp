#include "codec/aes.h"

// aes_te[0][x] is the column (2s, s, s, 3s) of s = S(x) as a big-endian word; tables 1..3 are the
// same rotated right by 8, 16 and 24 bits, so that one round is 16 lookups and XORs.
static uint32_t aes_te[4][256];
static uint8_t aes_sbox[256];

static inline uint8_t rotl8(uint8_t x, int n) { return static_cast<uint8_t>(x << n | x >> (8 - n)); }
static inline uint8_t xtime(uint8_t x) { return static_cast<uint8_t>(x << 1 ^ (x & 0x80 ? 0x1B : 0)); }
static inline uint32_t ror32(uint32_t x, int n) { return x >> n | x << ((32 - n) & 31); }

static void build_tables() {
  // p runs through the multiplicative group by powers of 3, q through the inverses (powers of
  // 3^-1); S(p) is the affine map of q = p^-1.
  uint8_t p = 1, q = 1;
  do {
    p = static_cast<uint8_t>(p ^ xtime(p));
    q = static_cast<uint8_t>(q ^ q << 1);
    q = static_cast<uint8_t>(q ^ q << 2);
    q = static_cast<uint8_t>(q ^ q << 4);
    if (q & 0x80) q ^= 0x09;
    aes_sbox[p] = static_cast<uint8_t>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
  } while (p != 1);
  aes_sbox[0] = 0x63;
  for (uint32_t x = 0; x < 256; ++x) {
    uint8_t s = aes_sbox[x], s2 = xtime(s);
    uint32_t w = static_cast<uint32_t>(s2) << 24 | static_cast<uint32_t>(s) << 16 | static_cast<uint32_t>(s) << 8 |
                 static_cast<uint8_t>(s2 ^ s);
    for (int t = 0; t < 4; ++t) aes_te[t][x] = ror32(w, 8 * t);
  }
}

static inline uint32_t load_be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

static inline void store_be32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

static inline uint32_t sub_word(uint32_t w) {
  return static_cast<uint32_t>(aes_sbox[w >> 24]) << 24 | static_cast<uint32_t>(aes_sbox[(w >> 16) & 0xFF]) << 16 |
         static_cast<uint32_t>(aes_sbox[(w >> 8) & 0xFF]) << 8 | aes_sbox[w & 0xFF];
}

// The last round's column from the bytes that ShiftRows brings together.
static inline uint32_t last_column(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  const uint8_t* s = aes_sbox;
  return static_cast<uint32_t>(s[a >> 24]) << 24 | static_cast<uint32_t>(s[(b >> 16) & 0xFF]) << 16 |
         static_cast<uint32_t>(s[(c >> 8) & 0xFF]) << 8 | s[d & 0xFF];
}

bool aes_set_key(AesKey* key, const uint8_t* bytes, uint32_t key_length) {
  if (key_length != 16 && key_length != 24 && key_length != 32) return false;
  if (aes_sbox[0] == 0) build_tables();
  uint32_t nk = key_length / 4;
  key->rounds = nk + 6;
  uint32_t total = 4 * (key->rounds + 1);
  uint32_t* w = key->words;
  for (uint32_t i = 0; i < nk; ++i) w[i] = load_be32(bytes + 4 * i);
  uint8_t rcon = 1;
  for (uint32_t i = nk; i < total; ++i) {
    uint32_t t = w[i - 1];
    if (i % nk == 0) {
      t = sub_word(t << 8 | t >> 24) ^ static_cast<uint32_t>(rcon) << 24;
      rcon = xtime(rcon);
    } else if (nk == 8 && i % nk == 4) {
      t = sub_word(t);
    }
    w[i] = w[i - nk] ^ t;
  }
  return true;
}

// One output column of a middle round from the four state words that ShiftRows brings to it.
#define AES_COLUMN(w, x, y, z, k) (t0[(w) >> 24] ^ t1[((x) >> 16) & 0xFF] ^ t2[((y) >> 8) & 0xFF] ^ t3[(z) & 0xFF] ^ (k))

void aes_encrypt_pair(const AesKey* key, uint32_t* a, uint32_t* b) {
  const uint32_t* rk = key->words;
  const uint32_t* t0 = aes_te[0];
  const uint32_t* t1 = aes_te[1];
  const uint32_t* t2 = aes_te[2];
  const uint32_t* t3 = aes_te[3];
  uint32_t a0 = a[0] ^ rk[0], a1 = a[1] ^ rk[1], a2 = a[2] ^ rk[2], a3 = a[3] ^ rk[3];
  uint32_t b0 = b[0] ^ rk[0], b1 = b[1] ^ rk[1], b2 = b[2] ^ rk[2], b3 = b[3] ^ rk[3];
  for (uint32_t r = 1; r < key->rounds; ++r) {
    rk += 4;
    uint32_t u0 = AES_COLUMN(a0, a1, a2, a3, rk[0]), u1 = AES_COLUMN(a1, a2, a3, a0, rk[1]),
             u2 = AES_COLUMN(a2, a3, a0, a1, rk[2]), u3 = AES_COLUMN(a3, a0, a1, a2, rk[3]);
    uint32_t v0 = AES_COLUMN(b0, b1, b2, b3, rk[0]), v1 = AES_COLUMN(b1, b2, b3, b0, rk[1]),
             v2 = AES_COLUMN(b2, b3, b0, b1, rk[2]), v3 = AES_COLUMN(b3, b0, b1, b2, rk[3]);
    a0 = u0, a1 = u1, a2 = u2, a3 = u3;
    b0 = v0, b1 = v1, b2 = v2, b3 = v3;
  }
  rk += 4;
  // Last round: SubBytes and ShiftRows without MixColumns. All inputs were read above, so `a` and
  // `b` may be the same block.
  a[0] = last_column(a0, a1, a2, a3) ^ rk[0];
  a[1] = last_column(a1, a2, a3, a0) ^ rk[1];
  a[2] = last_column(a2, a3, a0, a1) ^ rk[2];
  a[3] = last_column(a3, a0, a1, a2) ^ rk[3];
  b[0] = last_column(b0, b1, b2, b3) ^ rk[0];
  b[1] = last_column(b1, b2, b3, b0) ^ rk[1];
  b[2] = last_column(b2, b3, b0, b1) ^ rk[2];
  b[3] = last_column(b3, b0, b1, b2) ^ rk[3];
}

#undef AES_COLUMN

void aes_encrypt_block(const AesKey* key, const uint8_t* in, uint8_t* out) {
  uint32_t state[4];
  for (int i = 0; i < 4; ++i) state[i] = load_be32(in + 4 * i);
  aes_encrypt_pair(key, state, state);
  for (int i = 0; i < 4; ++i) store_be32(out + 4 * i, state[i]);
}
