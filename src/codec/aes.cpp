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

void aes_encrypt_words(const AesKey* key, uint32_t* state) {
  const uint32_t* rk = key->words;
  uint32_t s0 = state[0] ^ rk[0], s1 = state[1] ^ rk[1], s2 = state[2] ^ rk[2], s3 = state[3] ^ rk[3];
  const uint32_t* t0 = aes_te[0];
  const uint32_t* t1 = aes_te[1];
  const uint32_t* t2 = aes_te[2];
  const uint32_t* t3 = aes_te[3];
  for (uint32_t r = 1; r < key->rounds; ++r) {
    rk += 4;
    uint32_t u0 = t0[s0 >> 24] ^ t1[(s1 >> 16) & 0xFF] ^ t2[(s2 >> 8) & 0xFF] ^ t3[s3 & 0xFF] ^ rk[0];
    uint32_t u1 = t0[s1 >> 24] ^ t1[(s2 >> 16) & 0xFF] ^ t2[(s3 >> 8) & 0xFF] ^ t3[s0 & 0xFF] ^ rk[1];
    uint32_t u2 = t0[s2 >> 24] ^ t1[(s3 >> 16) & 0xFF] ^ t2[(s0 >> 8) & 0xFF] ^ t3[s1 & 0xFF] ^ rk[2];
    uint32_t u3 = t0[s3 >> 24] ^ t1[(s0 >> 16) & 0xFF] ^ t2[(s1 >> 8) & 0xFF] ^ t3[s2 & 0xFF] ^ rk[3];
    s0 = u0;
    s1 = u1;
    s2 = u2;
    s3 = u3;
  }
  rk += 4;
  // Last round: SubBytes and ShiftRows without MixColumns.
  state[0] = last_column(s0, s1, s2, s3) ^ rk[0];
  state[1] = last_column(s1, s2, s3, s0) ^ rk[1];
  state[2] = last_column(s2, s3, s0, s1) ^ rk[2];
  state[3] = last_column(s3, s0, s1, s2) ^ rk[3];
}

void aes_encrypt_block(const AesKey* key, const uint8_t* in, uint8_t* out) {
  uint32_t state[4];
  for (int i = 0; i < 4; ++i) state[i] = load_be32(in + 4 * i);
  aes_encrypt_words(key, state);
  for (int i = 0; i < 4; ++i) store_be32(out + 4 * i, state[i]);
}
