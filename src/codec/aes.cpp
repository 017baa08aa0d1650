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

// Middle rounds `from`..rounds-1 and the last round of two blocks whose states entering round
// `from` are s[0..3] and s[4..7]. All of `s` is read before `a` and `b` are written, so they may be
// the same words (or the same block).
static void pair_rounds(const AesKey* key, uint32_t from, const uint32_t* s, uint32_t* a, uint32_t* b) {
  const uint32_t* rk = key->words + 4 * (from - 1);
  const uint32_t* t0 = aes_te[0];
  const uint32_t* t1 = aes_te[1];
  const uint32_t* t2 = aes_te[2];
  const uint32_t* t3 = aes_te[3];
  uint32_t a0 = s[0], a1 = s[1], a2 = s[2], a3 = s[3];
  uint32_t b0 = s[4], b1 = s[5], b2 = s[6], b3 = s[7];
  for (uint32_t r = from; r < key->rounds; ++r) {
    rk += 4;
    uint32_t u0 = AES_COLUMN(a0, a1, a2, a3, rk[0]), u1 = AES_COLUMN(a1, a2, a3, a0, rk[1]),
             u2 = AES_COLUMN(a2, a3, a0, a1, rk[2]), u3 = AES_COLUMN(a3, a0, a1, a2, rk[3]);
    uint32_t v0 = AES_COLUMN(b0, b1, b2, b3, rk[0]), v1 = AES_COLUMN(b1, b2, b3, b0, rk[1]),
             v2 = AES_COLUMN(b2, b3, b0, b1, rk[2]), v3 = AES_COLUMN(b3, b0, b1, b2, rk[3]);
    a0 = u0, a1 = u1, a2 = u2, a3 = u3;
    b0 = v0, b1 = v1, b2 = v2, b3 = v3;
  }
  rk += 4;
  // Last round: SubBytes and ShiftRows without MixColumns.
  a[0] = last_column(a0, a1, a2, a3) ^ rk[0];
  a[1] = last_column(a1, a2, a3, a0) ^ rk[1];
  a[2] = last_column(a2, a3, a0, a1) ^ rk[2];
  a[3] = last_column(a3, a0, a1, a2) ^ rk[3];
  b[0] = last_column(b0, b1, b2, b3) ^ rk[0];
  b[1] = last_column(b1, b2, b3, b0) ^ rk[1];
  b[2] = last_column(b2, b3, b0, b1) ^ rk[2];
  b[3] = last_column(b3, b0, b1, b2) ^ rk[3];
}

void aes_encrypt_pair(const AesKey* key, uint32_t* a, uint32_t* b) {
  uint32_t s[8];
  for (int i = 0; i < 4; ++i) s[i] = a[i] ^ key->words[i], s[4 + i] = b[i] ^ key->words[i];
  pair_rounds(key, 1, s, a, b);
}

// Invariant of a run: its counter blocks (w0 + (n << 24), w1, 0, 0) differ in their first byte
// alone, the top byte of word 0. After the first AddRoundKey that byte, x = first byte ^ first key
// byte, is the only one that varies, and round 1 reads it in one lookup (t0, column 0); so round 1
// gives (t0[x] ^ c, u1, u2, u3) with c, u1, u2, u3 fixed for the run. Round 2 then sees one varying
// word y = t0[x] ^ c, and each of y's bytes meets one lookup of one output column: column 0 t0 of
// byte 0, column 1 t3 of byte 3, column 2 t2 of byte 2, column 3 t1 of byte 1. Round 2 gives
// d_j ^ (that lookup), d_j fixed for the run. Each block pays 5 lookups for its first two rounds
// instead of 32; the run pays 27 once.
void aes_xor_counter_run(const AesKey* key, uint32_t w0, uint32_t w1, uint8_t* data, uint32_t count) {
  const uint32_t* rk = key->words;
  const uint32_t* t0 = aes_te[0];
  const uint32_t* t1 = aes_te[1];
  const uint32_t* t2 = aes_te[2];
  const uint32_t* t3 = aes_te[3];
  uint32_t s0 = w0 ^ rk[0], s1 = w1 ^ rk[1], s2 = rk[2], s3 = rk[3];
  uint32_t c = t1[(s1 >> 16) & 0xFF] ^ t2[(s2 >> 8) & 0xFF] ^ t3[s3 & 0xFF] ^ rk[4];
  uint32_t u1 = AES_COLUMN(s1, s2, s3, s0, rk[5]), u2 = AES_COLUMN(s2, s3, s0, s1, rk[6]),
           u3 = AES_COLUMN(s3, s0, s1, s2, rk[7]);
  uint32_t d0 = t1[(u1 >> 16) & 0xFF] ^ t2[(u2 >> 8) & 0xFF] ^ t3[u3 & 0xFF] ^ rk[8];
  uint32_t d1 = t0[u1 >> 24] ^ t1[(u2 >> 16) & 0xFF] ^ t2[(u3 >> 8) & 0xFF] ^ rk[9];
  uint32_t d2 = t0[u2 >> 24] ^ t1[(u3 >> 16) & 0xFF] ^ t3[u1 & 0xFF] ^ rk[10];
  uint32_t d3 = t0[u3 >> 24] ^ t2[(u1 >> 8) & 0xFF] ^ t3[u2 & 0xFF] ^ rk[11];
  uint32_t first = w0 >> 24, key_byte = rk[0] >> 24;
  for (uint32_t n = 0; n < count; n += 2) {
    // Two blocks at a time; of an odd count the last pair's second block is computed and left
    // unused (its byte masked so that the lookup stays in the table).
    uint32_t s[8];
    for (uint32_t k = 0; k < 2; ++k) {
      uint32_t y = t0[((first + n + k) & 0xFF) ^ key_byte] ^ c;
      s[4 * k] = d0 ^ t0[y >> 24];
      s[4 * k + 1] = d1 ^ t3[y & 0xFF];
      s[4 * k + 2] = d2 ^ t2[(y >> 8) & 0xFF];
      s[4 * k + 3] = d3 ^ t1[(y >> 16) & 0xFF];
    }
    pair_rounds(key, 3, s, s, s + 4);
    for (uint32_t i = 0, words = n + 1 < count ? 8 : 4; i < words; ++i, data += 4)
      store_be32(data, load_be32(data) ^ s[i]);
  }
}

#undef AES_COLUMN

void aes_encrypt_block(const AesKey* key, const uint8_t* in, uint8_t* out) {
  uint32_t state[4];
  for (int i = 0; i < 4; ++i) state[i] = load_be32(in + 4 * i);
  aes_encrypt_pair(key, state, state);
  for (int i = 0; i < 4; ++i) store_be32(out + 4 * i, state[i]);
}
