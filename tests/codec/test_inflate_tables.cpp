// build_decode_table: results, root widths and their limits, and that every code of random codes
// (up to 15 bits, any requested width) decodes through the table chain to its symbol in exactly its
// length.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "codec/inflate_tables.h"
#include "prefix_code.h"
#ifdef SFX_HOST
#include "host/host_seam.h"
#endif

namespace {

using Lengths = std::vector<uint32_t>;

// A table block with room for any code (links reach 65,535 entries).
constexpr uint32_t AnyCapacity = MaxTableEntries + (1u << MaxCodeBits);

struct Built {
  BuildResult result;
  DecodeTable* table;  // null when there is none (every length 0, or a failure)
  uint32_t width;
  std::shared_ptr<std::vector<uint32_t>> block;
};

Built build(const Lengths& l, uint32_t requested, uint32_t s = 0xFFFF, const uint16_t* base = nullptr,
            const uint8_t* extra = nullptr, uint32_t capacity = AnyCapacity) {
  Built b{BuildComplete, nullptr, requested, std::make_shared<std::vector<uint32_t>>(2 + capacity, 0xEEEEEEEEu)};
  uint32_t n = static_cast<uint32_t>(l.size());
  DecodeTable* t = reinterpret_cast<DecodeTable*>(b.block->data());
  b.result = build_decode_table(l.data(), n, s > n ? n : s, base, extra, t, capacity, &b.width);
  if ((b.result == BuildComplete || b.result == BuildIncomplete) && b.width) b.table = t;
  return b;
}

struct Walk {
  DecodeEntry entry;
  uint32_t consumed;  // bits over all levels
  uint32_t max_depth_start;  // depth at which the final table starts
  uint32_t final_table_width;
};

// Follows the input `bits` (least significant first) from the root like the decoder does.
Walk walk(const DecodeTable* t, uint32_t bits) {
  const DecodeEntry* e = table_entries(t);
  uint32_t width = t->root_width;
  DecodeEntry x = e[bits & ((1u << width) - 1)];
  Walk w{x, 0, 0, width};
  while (entry_op(x) > OpLinkBase && entry_op(x) <= OpLinkMax) {
    EXPECT_EQ(entry_bits(x), width);
    w.consumed += entry_bits(x);
    bits >>= entry_bits(x);
    width = entry_op(x) - OpLinkBase;
    w.max_depth_start = w.consumed;
    w.final_table_width = width;
    x = e[entry_value(x) + (bits & ((1u << width) - 1))];
  }
  w.entry = x;
  w.consumed += entry_bits(x);
  return w;
}

std::vector<uint32_t> canonical(const Lengths& l) {
  std::vector<uint32_t> codes(l.size());
  canonical_codes(l.data(), static_cast<uint32_t>(l.size()), codes.data());
  return codes;
}

// A random complete code: split random leaves of a one-leaf tree, then give the leaves to random
// symbols; `drop` leaves are then removed (an incomplete code).
Lengths random_code(std::mt19937& rng, uint32_t n, uint32_t leaves, uint32_t drop) {
  std::vector<uint32_t> depth = {0};
  while (depth.size() < leaves) {
    size_t i = rng() % depth.size();
    if (depth[i] == MaxCodeBits) continue;
    uint32_t d = ++depth[i];
    depth.push_back(d);
  }
  for (uint32_t k = 0; k < drop && depth.size() > 1; ++k) depth.erase(depth.begin() + rng() % depth.size());
  Lengths l(n, 0);
  std::vector<uint32_t> symbols(n);
  for (uint32_t i = 0; i < n; ++i) symbols[i] = i;
  std::shuffle(symbols.begin(), symbols.end(), rng);
  for (size_t i = 0; i < depth.size(); ++i) l[symbols[i]] = depth[i];
  return l;
}

// Every used symbol's code, followed by random bits, decodes to that symbol in its length; the
// tables respect the requested width and the end-of-block boundary.
void check_decodes(const Lengths& l, uint32_t requested, std::mt19937& rng) {
  uint32_t n = static_cast<uint32_t>(l.size());
  Built b = build(l, requested, n > 256 ? 257 : n, n > 257 ? length_base_deflate : nullptr,
                  n > 257 ? length_extra_deflate : nullptr);
  ASSERT_LE(b.result, 1);
  ASSERT_NE(b.table, nullptr);
  std::vector<uint32_t> codes = canonical(l);
  uint32_t kmin = 16, kmax = 0;
  for (uint32_t len : l)
    if (len) kmin = std::min(kmin, len), kmax = std::max(kmax, len);
  uint32_t m = std::min(std::max(requested, 1u), kmax);
  EXPECT_EQ(b.width, m);
  EXPECT_EQ(b.table->root_width, b.width);
  if (requested >= 8) {
    EXPECT_LE(b.table->size, table_capacity(n, requested));
  }
  for (uint32_t sym = 0; sym < n; ++sym) {
    if (!l[sym]) continue;
    uint32_t bits = reverse_bits(codes[sym], l[sym]) | (rng() & 0x7FFF) << l[sym];
    Walk w = walk(b.table, bits);
    EXPECT_EQ(w.consumed, l[sym]) << "symbol " << sym;
    EXPECT_LE(w.final_table_width, m);
    if (sym < 256) {
      EXPECT_EQ(entry_op(w.entry), uint32_t(OpLiteral)) << sym;
      EXPECT_EQ(entry_value(w.entry), sym);
    } else if (sym == 256) {
      EXPECT_EQ(entry_op(w.entry), uint32_t(OpEndOfBlock));
    } else {
      EXPECT_EQ(entry_op(w.entry), length_extra_deflate[sym - 257]) << sym;
      EXPECT_EQ(entry_value(w.entry), length_base_deflate[sym - 257]) << sym;
    }
  }
}

TEST(BuildDecodeTable, RandomCodesDecodeEverySymbolInItsLength) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    uint32_t n = round % 3 == 0 ? 19 : round % 3 == 1 ? 32 : 286;
    uint32_t leaves = 2 + rng() % (n - 1);
    Lengths l = random_code(rng, n, leaves, round % 5 == 0 ? 1 + rng() % 3 : 0);
    for (uint32_t requested : {1u, 5u, 7u, 9u, 15u}) check_decodes(l, requested, rng);
  }
}

TEST(BuildDecodeTable, ResultsAndWidths) {
  Built empty = build(Lengths(30, 0), 6);
  EXPECT_EQ(empty.result, 0);
  EXPECT_EQ(empty.table, nullptr);
  EXPECT_EQ(empty.width, 0u);

  Built lowered = build({2, 1, 3, 3}, 9);  // the requested width is lowered to the longest code
  EXPECT_EQ(lowered.result, 0);
  EXPECT_EQ(lowered.width, 3u);

  Built narrow = build(Lengths(32, 5), 2);  // but never raised: longer codes go to sub-tables
  EXPECT_EQ(narrow.result, 0);
  EXPECT_EQ(narrow.width, 2u);
  EXPECT_EQ(narrow.table->size, 4u + 4 * 4 + 16 * 2);  // no table wider than requested: two levels

  Built over = build({1, 1, 2}, 7);
  EXPECT_EQ(over.result, 2);
  EXPECT_EQ(over.table, nullptr);
  EXPECT_EQ(build({3, 3, 3, 3, 3, 3, 3, 3, 3}, 7).result, 2);

  Built incomplete = build({2, 2, 2}, 7);  // "11" is unused
  EXPECT_EQ(incomplete.result, 1);
  ASSERT_NE(incomplete.table, nullptr);
  EXPECT_EQ(entry_op(walk(incomplete.table, 3).entry), uint32_t(OpInvalid));

  Built single = build({0, 0, 1, 0}, 6);  // one code of one bit counts as complete
  EXPECT_EQ(single.result, 0);
  EXPECT_EQ(single.width, 1u);
  EXPECT_EQ(entry_value(walk(single.table, 0).entry), 2u);
  EXPECT_EQ(entry_op(walk(single.table, 1).entry), uint32_t(OpInvalid));

  Built single2 = build({0, 2, 0}, 6);  // one code of two bits does not
  EXPECT_EQ(single2.result, 1);

  EXPECT_EQ(build({16, 1}, 7).result, 2);           // longer than any Deflate code
  EXPECT_EQ(build(Lengths(321, 9), 9).result, 2);   // more symbols than a header can declare
}

TEST(BuildDecodeTable, EntriesOfASmallCode) {
  // Canonical codes: 1 -> 0, 0 -> 10, 2 -> 110, 3 -> 111; read least significant bit first.
  Built b = build({2, 1, 3, 3}, 3);
  ASSERT_EQ(b.width, 3u);
  const DecodeEntry* e = table_entries(b.table);
  const uint32_t symbol[8] = {1, 0, 1, 2, 1, 0, 1, 3};  // index = reversed bits
  const uint32_t bits[8] = {1, 2, 1, 3, 1, 2, 1, 3};
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(entry_op(e[i]), uint32_t(OpLiteral)) << i;
    EXPECT_EQ(entry_value(e[i]), symbol[i]) << i;
    EXPECT_EQ(entry_bits(e[i]), bits[i]) << i;
  }
  EXPECT_EQ(b.table->size, 8u);
}

TEST(BuildDecodeTable, FixedCodesAndTheirOperations) {
  Lengths lit(288);
  for (uint32_t i = 0; i < 288; ++i) lit[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  for (bool d64 : {false, true}) {
    DecodeTableOf<1024> block;
    DecodeTable* t = &block.header;
    uint32_t width = 7;
    ASSERT_EQ(build_decode_table(lit.data(), 288, 257, d64 ? length_base_deflate64 : length_base_deflate,
                                 d64 ? length_extra_deflate64 : length_extra_deflate, t, 1024, &width),
              BuildComplete);
    EXPECT_EQ(width, 7u);
    std::vector<uint32_t> codes = canonical(lit);
    auto entry = [&](uint32_t sym) { return walk(t, reverse_bits(codes[sym], lit[sym])).entry; };
    EXPECT_EQ(entry_op(entry(256)), uint32_t(OpEndOfBlock));
    EXPECT_EQ(entry_op(entry(257)), 0u);
    EXPECT_EQ(entry_value(entry(257)), 3u);
    EXPECT_EQ(entry_op(entry(265)), 1u);
    EXPECT_EQ(entry_value(entry(265)), 11u);
    EXPECT_EQ(entry_op(entry(285)), d64 ? 16u : 0u);
    EXPECT_EQ(entry_value(entry(285)), d64 ? 3u : 258u);
    EXPECT_EQ(entry_op(entry(286)), uint32_t(OpInvalid));
    EXPECT_EQ(entry_op(entry(287)), uint32_t(OpInvalid));

    Lengths dist(32, 5);
    ASSERT_EQ(build_decode_table(dist.data(), 32, 0, distance_base,
                                 d64 ? distance_extra_deflate64 : distance_extra_deflate, t, 1024, &width),
              BuildComplete);
    EXPECT_EQ(width, 5u);
    const DecodeEntry* e = table_entries(t);
    EXPECT_EQ(entry_value(e[reverse_bits(29, 5)]), 24577u);
    EXPECT_EQ(entry_op(e[reverse_bits(29, 5)]), 13u);
    EXPECT_EQ(entry_op(e[reverse_bits(30, 5)]), d64 ? 14u : uint32_t(OpInvalid));
    EXPECT_EQ(entry_op(e[reverse_bits(31, 5)]), d64 ? 14u : uint32_t(OpInvalid));
    EXPECT_EQ(entry_value(e[reverse_bits(31, 5)]), 49153u);
  }
}

TEST(BuildDecodeTable, EndOfBlockNeedsNoTableBoundary) {
  // End of block with 4 bits below a root of 9, literals of 9 bits and one length code of 10 (an
  // incomplete code): the root keeps its 9 bits and every code decodes in its length.
  Lengths lit(258, 0);
  lit[256] = 4;
  for (uint32_t i = 0; i < 256; ++i) lit[i] = 9;
  lit[257] = 10;
  Built b = build(lit, 9, 257, length_base_deflate, length_extra_deflate);
  EXPECT_EQ(b.result, BuildIncomplete);
  EXPECT_EQ(b.width, 9u);
  std::mt19937 rng(7);
  check_decodes(lit, 9, rng);
  Lengths l2(258, 0);
  l2[256] = 6;
  for (uint32_t i = 0; i < 200; ++i) l2[i] = 9;
  l2[257] = 3;
  check_decodes(l2, 3, rng);
}

TEST(BuildDecodeTable, BlockTooSmall) {
  Lengths l(32, 5);
  Built fits = build(l, 5, 0xFFFF, nullptr, nullptr, 32);
  EXPECT_EQ(fits.result, BuildComplete);
  Built b = build(l, 5, 0xFFFF, nullptr, nullptr, 31);
  EXPECT_EQ(b.result, BuildNoMemory);
  EXPECT_EQ(b.width, 0u);
  Built sub = build(Lengths(32, 5), 2, 0xFFFF, nullptr, nullptr, 51);  // one entry short of the 52 it needs
  EXPECT_EQ(sub.result, BuildNoMemory);
}

// The decoder's blocks, sized by table_capacity, hold the largest tables any code can need: codes
// that put as many symbols as possible into sub-tables of the widest kind, complete or not.
TEST(BuildDecodeTable, DecoderCapacitiesHoldTheWorstCodes) {
  for (uint32_t r : {8u, 11u}) {
    uint32_t n = r == 8 ? 32 : 288;
    // Every symbol but one at 15 bits (incomplete), and complete codes that end in many long codes.
    Lengths longest(n, 15);
    longest[0] = 1;
    Built a = build(longest, r, 0xFFFF, nullptr, nullptr, table_capacity(n, r));
    EXPECT_EQ(a.result, BuildIncomplete) << r;
    std::mt19937 rng(r);
    for (int round = 0; round < 300; ++round) {
      Lengths l = random_code(rng, n, 2 + rng() % (n - 1), round % 2);
      Built b = build(l, r, 0xFFFF, nullptr, nullptr, table_capacity(n, r));
      EXPECT_TRUE(b.result == BuildComplete || b.result == BuildIncomplete) << r << " round " << round;
    }
  }
}

}  // namespace
