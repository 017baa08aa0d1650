#include <gtest/gtest.h>

#include <vector>

#include "codec/crc32.h"
#ifdef CRC32_ZLIB
#include <zlib.h>
#endif

static uint32_t bytewise(uint32_t crc, const uint8_t* p, uint32_t n) {
  while (n--) crc = crc32_byte_step(crc, *p++);
  return crc;
}

// Must run first in this program: the table is built lazily by the first update.
TEST(Crc32, FirstCallBuildsTheTable) {
  EXPECT_EQ(crc32_table[1], 0u);
  const uint8_t digits[] = "123456789";
  EXPECT_EQ(~crc32_update(0xFFFFFFFF, digits, 9), 0xCBF43926u);
  EXPECT_NE(crc32_table[1], 0u);
}

TEST(Crc32, EveryAlignmentAndLengthAgreesWithTheByteStep) {
  alignas(8) uint8_t buffer[40];
  const char text[] = "123456789abcdefgh";  // the nine digits, then eight more bytes
  for (uint32_t align = 0; align < 8; ++align) {
    uint8_t* p = buffer + align;
    for (uint32_t i = 0; i < 17; ++i) p[i] = static_cast<uint8_t>(text[i]);
    EXPECT_EQ(~crc32_update(0xFFFFFFFF, p, 9), 0xCBF43926u) << "alignment " << align;
    for (uint32_t len = 0; len <= 17; ++len)
      EXPECT_EQ(crc32_update(0xFFFFFFFF, p, len), bytewise(0xFFFFFFFF, p, len)) << align << "/" << len;
  }
}

TEST(Crc32, ChainedCallsEqualOneCall) {
  uint8_t data[100];
  for (uint32_t i = 0; i < sizeof data; ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  uint32_t whole = crc32_update(0xFFFFFFFF, data, sizeof data);
  for (uint32_t split = 0; split <= sizeof data; ++split) {
    uint32_t chained = crc32_update(crc32_update(0xFFFFFFFF, data, split), data + split, sizeof data - split);
    EXPECT_EQ(chained, whole) << split;
  }
  EXPECT_EQ(crc32_update(0x12345678, data, 0), 0x12345678u);
}

TEST(Crc32, TableEntries) {
  crc32_build_table();
  EXPECT_EQ(crc32_table[0], 0u);
  EXPECT_EQ(crc32_table[1], 0x77073096u);
  EXPECT_EQ(crc32_table[128], 0xEDB88320u);
  EXPECT_EQ(crc32_table[255], 0x2D02EF8Du);
}

// Both paths over every length 0..4,096 at every start address modulo 16, against the single-byte
// step (and, on the host, zlib). The fallback is also tested where the processor could fold.
TEST(Crc32, BothPathsAgreeOverEveryLengthAndAlignment) {
  const uint32_t MaxLength = 4096;
  std::vector<uint8_t> buffer(MaxLength + 16 + 16);
  uint32_t seed = 1;
  for (uint8_t& b : buffer) {
    seed = seed * 1103515245 + 12345;
    b = static_cast<uint8_t>(seed >> 16);
  }
  uint8_t* base = buffer.data() + (16 - (reinterpret_cast<uintptr_t>(buffer.data()) & 15));
  Crc32Path chosen = crc32_path();
  int tested = 0;
  for (Crc32Path path : {Crc32Slicing, Crc32Folding}) {
    if (!crc32_use_path(path)) {
      EXPECT_EQ(path, Crc32Folding);  // the fallback is always there
      continue;
    }
    ++tested;
    for (uint32_t align = 0; align < 16; ++align) {
      const uint8_t* p = base + align;
      uint32_t expected = 0xFFFFFFFF;
      for (uint32_t len = 0; len <= MaxLength; ++len) {
        if (len) expected = crc32_byte_step(expected, p[len - 1]);
        uint32_t got = crc32_update(0xFFFFFFFF, p, len);
        ASSERT_EQ(got, expected) << "path " << path << " alignment " << align << " length " << len;
#ifdef CRC32_ZLIB
        ASSERT_EQ(~got, static_cast<uint32_t>(crc32(0, p, len))) << "path " << path << " alignment " << align
                                                                  << " length " << len;
#endif
      }
    }
    // A register that is not the initial one goes through the folding path the same way.
    EXPECT_EQ(crc32_update(0x12345678, base, MaxLength), bytewise(0x12345678, base, MaxLength)) << path;
  }
  EXPECT_GE(tested, 1);
  ASSERT_TRUE(crc32_use_path(chosen));
#if defined(__x86_64__)
  EXPECT_EQ(chosen, Crc32Folding);  // every x86-64 machine this runs on has PCLMULQDQ
#endif
}
