// SHA-1 (RFC 3174), HMAC-SHA1 (RFC 2202) and PBKDF2-HMAC-SHA1 (RFC 6070) against the published
// vectors.
#include <gtest/gtest.h>

#include <string>

#include "codec/hmac_sha1.h"
#include "codec/pbkdf2.h"
#include "codec/sha1.h"

namespace {

// Lower case with the high half first, to match the digests in the tables below as text.
std::string hex(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// Points into the string without copying, so the string must outlive the use. Callers pass the
// size separately, which lets zero bytes inside a password or salt count.
const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Hashes the message repeated as one long input. Pieces start afresh with each repetition, so no
// update is longer than the message: 64 bytes in pieces of 7 are nine updates of 7 and one of 1.
// An empty message makes no update at all, and a piece of 0 would loop forever.
std::string sha1_of(const std::string& message, uint32_t repeat, uint32_t piece) {
  Sha1 h;
  sha1_init(&h);
  for (uint32_t r = 0; r < repeat; ++r)
    for (size_t at = 0; at < message.size(); at += piece)
      sha1_update(&h, bytes(message) + at, static_cast<uint32_t>(std::min<size_t>(piece, message.size() - at)));
  uint8_t d[Sha1DigestSize];
  sha1_final(&h, d);
  return hex(d, sizeof d);
}

TEST(Sha1, Rfc3174VectorsInAnyPieces) {
  struct Case {
    std::string message;
    // Times the message is fed in before the single final step.
    uint32_t repeat;
    const char* digest;
  } cases[] = {
      {"abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"0123456701234567012345670123456701234567012345670123456701234567", 10,
       "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
      {"", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
  };
  for (const Case& c : cases) {
    for (uint32_t piece : {1u, 7u, 64u, 1000u}) {
      // Skips one run of a million updates. Nothing is lost, because a one-byte message arrives
      // byte by byte whatever the piece.
      if (c.repeat > 1000 && piece < 7) continue;
      EXPECT_EQ(sha1_of(c.message, c.repeat, piece), c.digest) << c.message.substr(0, 8) << " in pieces of " << piece;
    }
  }
  // Every length around the padding boundary (55, 56, 63, 64 bytes) in one piece and bytewise.
  for (uint32_t n = 50; n <= 70; ++n) {
    // The comparison below only shows that two ways of feeding agree; the fixed digests after the
    // loop tie the padding to known values.
    std::string m(n, 'x');
    EXPECT_EQ(sha1_of(m, 1, 1), sha1_of(m, 1, 1000)) << n;
  }
  // Padding adds one byte and an 8-byte length: 55 bytes still fit in one 64-byte block, while 56
  // need a second.
  EXPECT_EQ(sha1_of(std::string(56, 'a'), 1, 1000), "c2db330f6083854c99d4b5bfb6e8f29f201be699");
  EXPECT_EQ(sha1_of(std::string(64, 'a'), 1, 1000), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
}

// The 80-byte keys are longer than the 64-byte block of SHA-1, so HMAC hashes them down to 20
// bytes first; the shorter ones are padded with zeros.
TEST(HmacSha1, Rfc2202Vectors) {
  struct Case {
    std::string key, data;
    const char* code;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
       std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const Case& c : cases) {
    HmacSha1 mac;
    // Stays outside the loop below, so the second round can only succeed if the final step has
    // restored the keyed state.
    hmac_sha1_init(&mac, bytes(c.key), static_cast<uint32_t>(c.key.size()));
    uint8_t code[Sha1DigestSize];
    // Twice with the same key: the final step starts the next message.
    for (int round = 0; round < 2; ++round) {
      hmac_sha1_update(&mac, bytes(c.data), static_cast<uint32_t>(c.data.size()));
      hmac_sha1_final(&mac, code);
      EXPECT_EQ(hex(code, sizeof code), c.code) << c.data << " round " << round;
    }
  }
}

TEST(Pbkdf2HmacSha1, Rfc6070Vectors) {
  struct Case {
    // Strings rather than plain pointers, because the last row has a zero byte in both; it gives
    // the lengths 9 and 5 explicitly, or they would end at that byte.
    std::string password, salt;
    uint32_t iterations;
    // Its length also sets how many bytes are derived. 50 digits ask for 25 bytes, one 20-byte
    // SHA-1 block and 5 bytes of a second; 32 digits ask for 16, a block cut short.
    const char* key;
  } cases[] = {
      {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const Case& c : cases) {
    // Room for 64 digits of expected key; a longer row needs a larger buffer.
    uint8_t key[32];
    uint32_t length = static_cast<uint32_t>(strlen(c.key) / 2);
    pbkdf2_hmac_sha1(bytes(c.password), static_cast<uint32_t>(c.password.size()), bytes(c.salt),
                     static_cast<uint32_t>(c.salt.size()), c.iterations, key, length);
    EXPECT_EQ(hex(key, length), c.key) << c.password << " " << c.iterations;
  }
}

}  // namespace
