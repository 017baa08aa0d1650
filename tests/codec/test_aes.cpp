// AES (FIPS-197 vectors) on the table code and on AES-NI, the counter mode of AES-encrypted
// members, and their key derivation and authentication.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/aes.h"
#include "codec/aes_ctr.h"
#include "codec/aes_ni.h"
#include "codec/zip_aes.h"
#include "platform/mem.h"

namespace {

// Takes two digits at a time, so "2b7e" gives the bytes 0x2b and 0x7e. An odd last digit is
// dropped, and an empty string gives no bytes.
std::vector<uint8_t> unhex(const char* s) {
  std::vector<uint8_t> out;
  for (; s[0] && s[1]; s += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(s, 2), nullptr, 16)));
  return out;
}

// Writes the high half of each byte first and in lower case, because the results are compared as
// text with the literals in the tests: a vector typed in upper case would never match.
std::string hex(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// The table code is in the list on every machine. AES-NI joins it only where the processor has it,
// since running those instructions elsewhere would crash the test program, so the loops over this
// list simply run once there.
std::vector<AesEngine> engines() {
  std::vector<AesEngine> e = {AesEngine::Portable};
  if (aes_ni_available()) e.push_back(AesEngine::Instructions);
  return e;
}

const char* engine_name(AesEngine e) { return e == AesEngine::Portable ? "tables" : "AES-NI"; }

// Both engines work from one key setup: the AES-NI call takes key_bytes and the round count that
// an init for the table code left behind. The test therefore also holds aes_ctr_init to filling
// key_bytes when the portable engine was asked for.
TEST(Aes, Fips197VectorsOnEveryEngine) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      // Appendix B, then the example vectors of Appendix C for the three key lengths.
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  // The AES-NI half is skipped without a failure where it is absent, so the log has to tell
  // whether it ran.
  printf("AES-NI %s on this processor\n", aes_ni_available() ? "present" : "absent");
  for (const Case& c : cases) {
    std::vector<uint8_t> key = unhex(c.key), plain = unhex(c.plain);
    AesCtr ctr;
    ASSERT_TRUE(aes_ctr_init(&ctr, key.data(), static_cast<uint32_t>(key.size()), AesEngine::Portable));
    uint8_t out[16];
    aes_encrypt_block(&ctr.key, plain.data(), out);
    EXPECT_EQ(hex(out, 16), c.cipher) << "tables, key " << c.key;
    if (aes_ni_available()) {
      // Clears the table code's result, which would otherwise pass for the AES-NI one if that call
      // wrote nothing.
      mem_set(out, 0, 16);
      aes_ni_encrypt_block(ctr.key_bytes, ctr.key.rounds, plain.data(), out);
      EXPECT_EQ(hex(out, 16), c.cipher) << "AES-NI, key " << c.key;
    }
  }
  AesKey k;
  // AES keys have 16, 24 or 32 bytes; 20 must be refused.
  uint8_t bad[20] = {};
  EXPECT_FALSE(aes_set_key(&k, bad, 20));
}

TEST(AesCtr, LittleEndianCounterFromOneOnEveryEngine) {
  // Key stream blocks 1, 2, 256 and 257 (the carry into the counter's second byte), from an
  // independent AES-ECB encryption of the counter blocks (number as 8 little-endian bytes, then
  // 8 zero bytes).
  std::vector<uint8_t> key256 = unhex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  std::vector<uint8_t> key128 = unhex("000102030405060708090a0b0c0d0e0f");
  for (AesEngine e : engines()) {
    AesCtr ctr;
    ASSERT_TRUE(aes_ctr_init(&ctr, key256.data(), 32, e));
    // XOR with zeros leaves the key stream itself in the buffer.
    std::vector<uint8_t> zeros(257 * 16, 0);
    aes_ctr_xor(&ctr, zeros.data(), static_cast<uint32_t>(zeros.size()));
    EXPECT_EQ(hex(&zeros[0], 16), "c7b519846a11411cd6ac07cb03f801a8") << engine_name(e);
    EXPECT_EQ(hex(&zeros[16], 16), "4ef4b88bebd54953c37ffaf66efaca7b") << engine_name(e);
    // Numbering starts at 1, so offset 255 * 16 holds block 256, whose counter bytes begin 00 01.
    EXPECT_EQ(hex(&zeros[255 * 16], 16), "05d9592cefc7834bf69776614868a151") << engine_name(e);
    EXPECT_EQ(hex(&zeros[256 * 16], 16), "7ab7df3fef9b90c7503292e0204741a7") << engine_name(e);
    // A second init on the same object must replace the key and go back to block 1, with nothing
    // left of the 257 blocks before.
    ASSERT_TRUE(aes_ctr_init(&ctr, key128.data(), 16, e));
    uint8_t one[16] = {};
    aes_ctr_xor(&ctr, one, 16);
    EXPECT_EQ(hex(one, 16), "e37cd363dd7c87a09aff0e3e60e09c82") << engine_name(e);
  }
}

// The table code in a single call gives the reference. Each engine must then reproduce it whatever
// the call sizes, which needs the unused rest of a key stream block to be kept from one call to
// the next.
TEST(AesCtr, AnySplitGivesTheSameStreamOnEveryEngine) {
  std::vector<uint8_t> key = unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  std::vector<uint8_t> message(3000);
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i * 31 + 7);
  AesCtr whole;
  aes_ctr_init(&whole, key.data(), 32, AesEngine::Portable);
  std::vector<uint8_t> reference = message;
  aes_ctr_xor(&whole, reference.data(), static_cast<uint32_t>(reference.size()));
  for (AesEngine e : engines()) {
    // 1 and 5 stop inside blocks, 16 ends on each block boundary, 17 moves the start by one byte
    // per call, 63 to 65 lie around four blocks, and 1000 is 62 blocks and a half.
    for (uint32_t piece : {1u, 5u, 16u, 17u, 63u, 64u, 65u, 1000u}) {
      AesCtr ctr;
      aes_ctr_init(&ctr, key.data(), 32, e);
      std::vector<uint8_t> data = message;
      // The last piece is cut to what remains: with pieces of 17, 176 calls cover 2992 bytes and
      // the last one takes 8.
      for (uint32_t at = 0; at < data.size(); at += piece)
        aes_ctr_xor(&ctr, data.data() + at, std::min<uint32_t>(piece, static_cast<uint32_t>(data.size()) - at));
      EXPECT_EQ(data, reference) << engine_name(e) << " pieces of " << piece;
      // Decryption is the same operation.
      aes_ctr_init(&ctr, key.data(), 32, e);
      aes_ctr_xor(&ctr, data.data(), static_cast<uint32_t>(data.size()));
      EXPECT_EQ(data, message) << engine_name(e);
    }
  }
}

TEST(AesCtr, CounterCarriesAgreeWithBlockEncryptionOnEveryEngine) {
  // Calls that start anywhere and cross multiples of 256 (the tables' counter runs) and of 2^32
  // (the carry into the counter block's second word), each block against the cipher of its
  // counter block; the 5 bytes after the whole blocks come from the next block.
  struct Case {
    // Number of the first key stream block. With 0xFFFFFFFFFFFFFF00 and 255 whole blocks, the
    // partial block uses the highest 64-bit number, and the counter expected afterwards wraps to
    // 0.
    uint64_t first;
    uint32_t blocks;
  } cases[] = {
      {1, 600}, {255, 1}, {256, 3}, {0x1234, 511}, {0xFFFFFFFFull - 300, 700}, {0x1FFFFFFFEull, 5},
      {0x0123456789ABCDEFull, 40}, {0xFFFFFFFFFFFFFF00ull, 255},
  };
  std::vector<uint8_t> key = unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  // The 16-byte run uses the first half of the 32-byte key.
  for (uint32_t key_length : {16u, 32u}) {
    for (AesEngine e : engines()) {
      for (const Case& c : cases) {
        AesCtr ctr;
        ASSERT_TRUE(aes_ctr_init(&ctr, key.data(), key_length, e));
        // Has to come after the init, which sets the counter itself, and before the first XOR, so
        // that no key stream from another position is in use.
        ctr.counter = c.first;
        std::vector<uint8_t> stream(c.blocks * 16 + 5, 0);
        aes_ctr_xor(&ctr, stream.data(), static_cast<uint32_t>(stream.size()));
        // The counter names the next unused block, and a block used in part counts as used: from
        // 255 with one whole block and 5 bytes it ends at 257.
        EXPECT_EQ(ctr.counter, c.first + c.blocks + 1);
        for (uint32_t i = 0; i <= c.blocks; ++i) {
          uint8_t block[16] = {}, expected[16];
          // Least significant byte first: 0x1234 becomes 34 12 and then zeros. Bytes 8 to 15 stay
          // zero.
          for (int b = 0; b < 8; ++b) block[b] = static_cast<uint8_t>((c.first + i) >> (8 * b));
          // The reference is the table cipher even when the engine under test is AES-NI, so the
          // init must prepare ctr.key for both.
          aes_encrypt_block(&ctr.key, block, expected);
          uint32_t n = i < c.blocks ? 16 : 5;
          ASSERT_EQ(hex(&stream[16 * i], n), hex(expected, n))
              << engine_name(e) << ", key of " << key_length << " bytes, block " << i << " from " << c.first;
        }
      }
    }
  }
}

// Plays both sides for each strength: derive, encrypt and take the code, then begin from the
// header, decrypt and compare the code.
TEST(ZipAes, VerifierCodeAndTamperedData) {
  const uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (uint32_t strength = 1; strength <= 3; ++strength) {
    uint32_t salt_size = zip_aes_salt_size(strength);
    // 8, 12 and 16 bytes for strengths 1, 2 and 3.
    EXPECT_EQ(salt_size, 4 + 4 * strength);
    ZipAes enc;
    uint8_t header[ZipAesMaxHeader];
    mem_copy(header, salt, salt_size);
    // The header is the salt followed directly by the verifier, which is the layout zip_aes_begin
    // reads back below.
    ASSERT_TRUE(zip_aes_derive(&enc, strength, "secret", salt, header + salt_size));
    // 10, 12 and 14 rounds, that is AES keys of 128, 192 and 256 bits.
    EXPECT_EQ(enc.ctr.key.rounds, 8 + 2 * strength);
    std::string plain = "the plain text of a member, longer than one block";
    std::vector<uint8_t> data(plain.begin(), plain.end());
    zip_aes_encrypt(&enc, data.data(), static_cast<uint32_t>(data.size()));
    uint8_t code[ZipAesCodeSize];
    // The code covers the encrypted data, so it is taken after the last byte has been encrypted.
    zip_aes_code(&enc, code);

    ZipAes dec;
    EXPECT_FALSE(zip_aes_begin(&dec, strength, "Secret", header)) << "verifier of another password";
    ASSERT_TRUE(zip_aes_begin(&dec, strength, "secret", header));
    std::vector<uint8_t> copy = data;
    // The 49 bytes go in as 7 and 42, so the second call starts inside a block for the cipher and
    // the authentication alike.
    zip_aes_decrypt(&dec, copy.data(), 7);
    zip_aes_decrypt(&dec, copy.data() + 7, static_cast<uint32_t>(copy.size()) - 7);
    EXPECT_EQ(std::string(copy.begin(), copy.end()), plain);
    EXPECT_TRUE(zip_aes_authentic(&dec, code));

    copy = data;
    copy[20] ^= 0x40;  // one flipped bit of the encrypted data
    // Starts over with key stream and authentication, both used up by the first decryption.
    ASSERT_TRUE(zip_aes_begin(&dec, strength, "secret", header));
    zip_aes_decrypt(&dec, copy.data(), static_cast<uint32_t>(copy.size()));
    // Counter mode decrypts altered data without any error; only the code reveals the change.
    EXPECT_FALSE(zip_aes_authentic(&dec, code)) << "strength " << strength;
  }
  ZipAes none;
  uint8_t verifier[2];
  // Strengths outside 1 to 3 have a salt size of 0, and the derivation refuses strength 0.
  EXPECT_EQ(zip_aes_salt_size(0), 0u);
  EXPECT_EQ(zip_aes_salt_size(4), 0u);
  EXPECT_FALSE(zip_aes_derive(&none, 0, "x", salt, verifier));
}

}  // namespace
