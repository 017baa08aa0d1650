// The decoder over hand-built bitstreams (one per failure and edge case) and over the Deflate and
// Deflate64 fixtures written by inflate_fixtures.py (zlib and 7-Zip), each through several input
// drivers that must agree: the whole stream as one run, and runs of 1 to 8,192 bytes.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "inflate_test_support.h"
#include "prefix_code.h"
#include "read_whole_file.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Writing bitstreams ---------------------------------------------------------------------------

struct BitWriter {
  Bytes bytes;
  uint32_t acc = 0;
  uint32_t used = 0;
  void bits(uint32_t value, uint32_t count) {  // least significant bit first
    for (uint32_t i = 0; i < count; ++i) {
      acc |= ((value >> i) & 1) << used;
      if (++used == 8) {
        bytes.push_back(static_cast<uint8_t>(acc));
        acc = used = 0;
      }
    }
  }
  void code(uint32_t value, uint32_t length) {  // a prefix code, most significant bit first
    for (uint32_t i = length; i-- > 0;) bits((value >> i) & 1, 1);
  }
  void align() {
    if (used) bits(0, 8 - used);
  }
  Bytes done() {
    align();
    return bytes;
  }
};

// Canonical prefix code of RFC 1951 for the given lengths.
struct Code {
  std::vector<uint32_t> lengths, codes;
  explicit Code(const std::vector<uint32_t>& l) : lengths(l), codes(l.size()) {
    canonical_codes(l.data(), static_cast<uint32_t>(l.size()), codes.data());
  }
  void put(BitWriter& w, uint32_t symbol) const { w.code(codes[symbol], lengths[symbol]); }
};

std::vector<uint32_t> fixed_literal_lengths() {
  std::vector<uint32_t> l(288);
  for (uint32_t i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  return l;
}
const Code fixed_literals(fixed_literal_lengths());
const Code fixed_distances(std::vector<uint32_t>(32, 5));

// Writes a length/distance pair as codes plus extra bits; the length code is chosen from the
// variant's base table.
void put_match(BitWriter& w, const Code& lit, const Code& dist, uint32_t length, uint32_t distance, bool d64) {
  const uint16_t* base = d64 ? length_base_deflate64 : length_base_deflate;
  const uint8_t* extra = d64 ? length_extra_deflate64 : length_extra_deflate;
  int code = -1;
  for (int i = 0; i < 29; ++i)
    if (base[i] <= length && length - base[i] < (1u << extra[i]) && (code < 0 || base[i] > base[code])) code = i;
  if (!d64 && length == 258) code = 28;
  lit.put(w, 257 + code);
  w.bits(length - base[code], extra[code]);
  int dcode = 0;
  while (dcode < 31 && distance_base[dcode + 1] <= distance) ++dcode;
  dist.put(w, dcode);
  w.bits(distance - distance_base[dcode], dcode < 30 ? distance_extra_deflate64[dcode] : 14);
}

void fixed_header(BitWriter& w, bool last) {
  w.bits(last, 1);
  w.bits(1, 2);
}

void stored_block(BitWriter& w, bool last, const Bytes& data) {
  w.bits(last, 1);
  w.bits(0, 2);
  w.align();
  w.bits(static_cast<uint32_t>(data.size()), 16);
  w.bits(static_cast<uint32_t>(~data.size()) & 0xFFFF, 16);
  for (uint8_t b : data) w.bits(b, 8);
}

// The code-length code used by dynamic_header: symbols 0..12 have 4 bits, 13..18 5 bits (complete).
std::vector<uint32_t> plain_cl_lengths() {
  std::vector<uint32_t> l(19);
  for (uint32_t i = 0; i < 19; ++i) l[i] = i <= 12 ? 4 : 5;
  return l;
}

struct ClSymbol {
  uint32_t symbol, extra, extra_bits;
};

// A dynamic block header from the code-length code's lengths (by symbol, NC = 19) and its symbols.
void dynamic_header_raw(BitWriter& w, bool last, uint32_t nl, uint32_t nd, const std::vector<uint32_t>& cl,
                        const std::vector<ClSymbol>& symbols, uint32_t nc = 19) {
  w.bits(last, 1);
  w.bits(2, 2);
  w.bits(nl - 257, 5);
  w.bits(nd - 1, 5);
  w.bits(nc - 4, 4);
  for (uint32_t i = 0; i < nc; ++i) w.bits(cl[code_length_order[i]], 3);
  Code clc(cl);
  for (const ClSymbol& s : symbols) {
    clc.put(w, s.symbol);
    w.bits(s.extra, s.extra_bits);
  }
}

// A dynamic header that sends every length as its own code-length symbol.
void dynamic_header(BitWriter& w, bool last, const std::vector<uint32_t>& lit, const std::vector<uint32_t>& dist) {
  std::vector<ClSymbol> symbols;
  for (uint32_t l : lit) symbols.push_back({l, 0, 0});
  for (uint32_t l : dist) symbols.push_back({l, 0, 0});
  dynamic_header_raw(w, last, static_cast<uint32_t>(lit.size()), static_cast<uint32_t>(dist.size()),
                     plain_cl_lengths(), symbols);
}

// A complete literal/length code over NL symbols: literals, the end of block and the given length
// codes, all 9 bits except the first literals, which get 8 bits until the 512 slots of 9 bits are
// used up (an 8-bit code takes two).
std::vector<uint32_t> literal_lengths(uint32_t nl, std::initializer_list<uint32_t> length_codes) {
  std::vector<uint32_t> l(nl, 0);
  for (uint32_t i = 0; i <= 256; ++i) l[i] = 9;
  for (uint32_t c : length_codes) l[c] = 9;
  uint32_t used = 257 + static_cast<uint32_t>(length_codes.size());
  for (uint32_t i = 0; used < 512; ++i, ++used) l[i] = 8;
  return l;
}

// ---- Running ----------------------------------------------------------------------------------------

struct Outcome {
  DecodeRun run;
  std::vector<uint64_t> progress;
};

Outcome run_once(Inflater* z, const Bytes& stream, bool d64, size_t chunk) {
  DecodeRun run = decode_with(z, stream, d64, chunk);
  return Outcome{run, run.progress};
}

const size_t chunk_sizes[] = {1, 2, 3, 7, 64, 8192};

// Decodes with every driver, each on a fresh Inflater, and checks that they agree in result, output,
// write sizes and progress. Returns the whole-stream run.
Outcome decode_all(const Bytes& stream, bool d64, const std::string& label = "") {
  TestInflater whole;
  Outcome first = run_once(&whole.z, stream, d64, 0);
  for (size_t chunk : chunk_sizes) {
    TestInflater t;
    Outcome o = run_once(&t.z, stream, d64, chunk);
    EXPECT_EQ(o.run.result, first.run.result) << label << " chunk " << chunk;
    EXPECT_TRUE(o.run.output == first.run.output) << label << " chunk " << chunk;
    EXPECT_EQ(o.run.writes, first.run.writes) << label << " chunk " << chunk;
    EXPECT_EQ(o.progress, first.progress) << label << " chunk " << chunk;
  }
  return first;
}

Bytes pattern(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245 + 12345;
    b[i] = static_cast<uint8_t>(seed >> 16);
  }
  return b;
}

// Writes every 9-bit literal of `data` with the code from literal_lengths.
void put_literals(BitWriter& w, const Code& lit, const Bytes& data) {
  for (uint8_t b : data) lit.put(w, b);
}

// ---- Results of the failure table ----------------------------------------------------------------

struct Case {
  const char* name;
  Bytes stream;
  bool d64;
  int32_t result;
};

std::vector<Case> failure_cases() {
  std::vector<Case> cases;
  auto add = [&](const char* name, BitWriter& w, bool d64, int32_t result) {
    cases.push_back({name, w.done(), d64, result});
  };
  {
    BitWriter w;
    add("EmptyInputEndsInsideTheHeader", w, false, 2);
  }
  {
    BitWriter w;
    w.bits(1, 1);
    w.bits(3, 2);
    add("BlockType3", w, false, 2);
  }
  {
    BitWriter w;
    w.bits(1, 1);
    w.bits(0, 2);
    w.align();
    w.bits(5, 16);
    w.bits(0, 16);
    add("StoredLengthAndComplementDisagree", w, false, 1);
  }
  for (bool d64 : {false, true}) {
    for (uint32_t code : {286u, 287u}) {
      BitWriter w;
      fixed_header(w, true);
      fixed_literals.put(w, 'a');
      fixed_literals.put(w, code);
      w.bits(0, 16);  // whatever might follow
      fixed_literals.put(w, 256);
      add(code == 286 ? "FixedLengthCode286" : "FixedLengthCode287", w, d64, 1);
    }
  }
  for (uint32_t dcode : {30u, 31u}) {
    BitWriter w;
    fixed_header(w, true);
    fixed_literals.put(w, 'a');
    fixed_literals.put(w, 257);  // length 3
    fixed_distances.put(w, dcode);
    w.bits(0, 14);
    fixed_literals.put(w, 256);
    add(dcode == 30 ? "DistanceCode30InDeflate" : "DistanceCode31InDeflate", w, false, 1);
  }
  {
    BitWriter w;  // all 19 code-length codes of 1 bit
    dynamic_header_raw(w, true, 257, 1, std::vector<uint32_t>(19, 1), {});
    add("OversubscribedCodeLengthCode", w, false, 2);
  }
  {
    BitWriter w;  // two codes of 1 bit and one of 2
    std::vector<uint32_t> cl(19, 0);
    cl[0] = cl[1] = 1;
    cl[2] = 2;
    dynamic_header_raw(w, true, 257, 1, cl, {});
    add("OversubscribedCodeLengthCode2", w, false, 2);
  }
  {
    BitWriter w;  // only symbols 1 and 2 with 2 bits: half the code space unused
    std::vector<uint32_t> cl(19, 0);
    cl[1] = cl[2] = 2;
    dynamic_header_raw(w, true, 257, 1, cl, {});
    add("IncompleteCodeLengthCode", w, false, 1);
  }
  {
    BitWriter w;  // NC = 4, all four lengths 0
    dynamic_header_raw(w, true, 257, 1, std::vector<uint32_t>(19, 0), {}, 4);
    add("EmptyCodeLengthCode", w, false, 1);
  }
  {
    BitWriter w;  // 257 literal/length codes of 8 bits: one more than 8 bits can tell apart
    std::vector<uint32_t> lit(257, 8);
    dynamic_header(w, true, lit, {1});
    add("OversubscribedLiteralCode", w, false, 2);
  }
  {
    BitWriter w;
    std::vector<uint32_t> lit(257, 9);  // 257 of 512 slots
    dynamic_header(w, true, lit, {1});
    add("IncompleteLiteralCode", w, false, 1);
  }
  {
    BitWriter w;
    std::vector<uint32_t> lit = literal_lengths(258, {257});
    dynamic_header(w, true, lit, {1, 1, 1});
    add("OversubscribedDistanceCode", w, false, 2);
  }
  {
    BitWriter w;  // length codes declared, no distance code
    std::vector<uint32_t> lit = literal_lengths(258, {257});
    dynamic_header(w, true, lit, {0});
    add("NoDistanceCodeWithLengthCodes", w, false, 1);
  }
  {
    BitWriter w;  // 18 with 138 zeros passes NL + ND = 258
    std::vector<ClSymbol> s;
    for (int i = 0; i < 200; ++i) s.push_back({9, 0, 0});
    s.push_back({18, 127, 7});
    dynamic_header_raw(w, true, 257, 1, plain_cl_lengths(), s);
    add("RepeatPastTheDeclaredLengths", w, false, 1);
  }
  {
    BitWriter w;  // 16 repeating the last of 257 + 1 lengths: one too many
    std::vector<ClSymbol> s;
    for (int i = 0; i < 256; ++i) s.push_back({9, 0, 0});
    s.push_back({16, 0, 2});
    dynamic_header_raw(w, true, 257, 1, plain_cl_lengths(), s);
    add("CopyRepeatPastTheDeclaredLengths", w, false, 1);
  }
  {
    BitWriter w;  // NL and ND cut short: the missing bits read as 0, the code-length code is empty
    w.bits(0, 1);
    w.bits(2, 2);
    w.bits(0, 4);
    Bytes b = w.done();
    cases.push_back({"EndOfInputInsideDynamicHeader", b, false, 1});
  }
  return cases;
}

TEST(Inflate, FailureTable) {
  for (const Case& c : failure_cases()) {
    std::string label = std::string(c.name) + (c.d64 ? " (Deflate64)" : " (Deflate)");
    Outcome o = decode_all(c.stream, c.d64, label);
    EXPECT_EQ(o.run.result, c.result) << label;
  }
}

// ---- Edge cases ---------------------------------------------------------------------------------------

TEST(Inflate, EmptyFinalFixedBlockWritesZeroBytes) {
  BitWriter w;
  fixed_header(w, true);
  fixed_literals.put(w, 256);
  Outcome o = decode_all(w.done(), false);
  EXPECT_EQ(o.run.result, 0);
  EXPECT_TRUE(o.run.output.empty());
  EXPECT_EQ(o.run.writes, std::vector<uint32_t>{0});
  EXPECT_EQ(o.progress.size(), 1u);
}

TEST(Inflate, TwoStoredBlocksWriteOneFullWindowAndTheRest) {
  Bytes a = pattern(40000, 1), b = pattern(30000, 2);
  BitWriter w;
  stored_block(w, false, a);
  stored_block(w, true, b);
  Outcome o = decode_all(w.done(), false);
  ASSERT_EQ(o.run.result, 0);
  EXPECT_EQ(o.run.writes, (std::vector<uint32_t>{65536, 4464}));
  Bytes expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_TRUE(o.run.output == expected);
  EXPECT_EQ(o.progress.size(), 2u);
}

TEST(Inflate, StoredBlockAfterBitsAndEmptyStoredBlock) {
  // A fixed block leaves the stored header mid-byte; an empty stored block in between.
  Bytes data = pattern(1000, 3);
  BitWriter w;
  fixed_header(w, false);
  fixed_literals.put(w, 'z');
  fixed_literals.put(w, 256);
  stored_block(w, false, {});
  stored_block(w, true, data);
  Outcome o = decode_all(w.done(), false);
  ASSERT_EQ(o.run.result, 0);
  Bytes expected{'z'};
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_TRUE(o.run.output == expected);
}

TEST(Inflate, LengthCode285DependsOnTheVariant) {
  for (bool d64 : {false, true}) {
    BitWriter w;
    fixed_header(w, true);
    fixed_literals.put(w, 'a');
    fixed_literals.put(w, 285);
    if (d64) w.bits(65535, 16);
    fixed_distances.put(w, 0);
    fixed_literals.put(w, 256);
    Outcome o = decode_all(w.done(), d64);
    ASSERT_EQ(o.run.result, 0);
    size_t n = d64 ? 1 + 65538 : 1 + 258;
    EXPECT_EQ(o.run.output, Bytes(n, 'a'));
    EXPECT_EQ(o.run.writes, d64 ? (std::vector<uint32_t>{65536, 3}) : (std::vector<uint32_t>{259}));
  }
}

TEST(Inflate, Deflate64DistanceCodes30And31) {
  Bytes data = pattern(60000, 4);
  for (uint32_t distance : {32769u, 40000u, 49153u, 60000u}) {
    BitWriter w;
    stored_block(w, false, data);
    fixed_header(w, true);
    put_match(w, fixed_literals, fixed_distances, 20, distance, true);
    fixed_literals.put(w, 256);
    Outcome o = decode_all(w.done(), true);
    ASSERT_EQ(o.run.result, 0) << distance;
    Bytes expected = data;
    for (int i = 0; i < 20; ++i) expected.push_back(expected[expected.size() - distance]);
    EXPECT_TRUE(o.run.output == expected) << distance;
  }
}

TEST(Inflate, DistanceOneRepeatsTheLastByte) {
  BitWriter w;
  fixed_header(w, true);
  fixed_literals.put(w, 'x');
  put_match(w, fixed_literals, fixed_distances, 10, 1, false);
  fixed_literals.put(w, 256);
  Outcome o = decode_all(w.done(), false);
  ASSERT_EQ(o.run.result, 0);
  EXPECT_EQ(o.run.output, Bytes(11, 'x'));
}

TEST(Inflate, ShortDistancesRepeatTheirPattern) {
  for (uint32_t distance = 1; distance <= 12; ++distance) {
    Bytes lead = pattern(distance, distance);
    BitWriter w;
    fixed_header(w, true);
    for (uint8_t b : lead) fixed_literals.put(w, b);
    for (uint32_t length : {3u, 7u, 8u, 9u, 17u, 258u}) put_match(w, fixed_literals, fixed_distances, length, distance, false);
    fixed_literals.put(w, 256);
    Outcome o = decode_all(w.done(), false);
    ASSERT_EQ(o.run.result, 0);
    Bytes expected = lead;
    for (uint32_t length : {3u, 7u, 8u, 9u, 17u, 258u})
      for (uint32_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
    EXPECT_TRUE(o.run.output == expected) << distance;
  }
}

TEST(Inflate, DeclaredButUnusedMeaninglessCodesAreAccepted) {
  // NL = 288 and ND = 32: codes 286, 287 and distances 30, 31 have lengths but never occur.
  std::vector<uint32_t> lit = literal_lengths(288, {257, 258, 286, 287});
  std::vector<uint32_t> dist(32, 5);
  Code lc(lit), dc(dist);
  for (bool d64 : {false, true}) {
    BitWriter w;
    dynamic_header(w, true, lit, dist);
    lc.put(w, 'q');
    put_match(w, lc, dc, 3, 1, d64);
    lc.put(w, 256);
    Outcome o = decode_all(w.done(), d64);
    EXPECT_EQ(o.run.result, 0) << d64;
    EXPECT_EQ(o.run.output, Bytes(4, 'q'));
  }
}

TEST(Inflate, SingleOneBitDistanceCodeAndLiteralOnlyBlocks) {
  Bytes data = pattern(300, 5);
  {
    std::vector<uint32_t> lit = literal_lengths(260, {259});  // length 5
    std::vector<uint32_t> dist = {0, 0, 0, 1};                 // only distance 4, code "0"
    Code lc(lit), dc(dist);
    BitWriter w;
    dynamic_header(w, true, lit, dist);
    put_literals(w, lc, data);
    put_match(w, lc, dc, 5, 4, false);
    lc.put(w, 256);
    Outcome o = decode_all(w.done(), false);
    ASSERT_EQ(o.run.result, 0);
    Bytes expected = data;
    for (int i = 0; i < 5; ++i) expected.push_back(expected[expected.size() - 4]);
    EXPECT_TRUE(o.run.output == expected);
  }
  {
    std::vector<uint32_t> lit = literal_lengths(257, {});
    Code lc(lit);
    BitWriter w;
    dynamic_header(w, true, lit, {0});  // NL = 257 and no distance code
    put_literals(w, lc, data);
    lc.put(w, 256);
    Outcome o = decode_all(w.done(), false);
    ASSERT_EQ(o.run.result, 0);
    EXPECT_TRUE(o.run.output == data);
  }
  {
    // The unused half of a one-code distance table is an invalid code.
    std::vector<uint32_t> lit = literal_lengths(258, {257});
    Code lc(lit);
    BitWriter w;
    dynamic_header(w, true, lit, {1});
    lc.put(w, 'a');
    lc.put(w, 257);
    w.bits(1, 1);  // distance code "1": not assigned
    lc.put(w, 256);
    Outcome o = decode_all(w.done(), false);
    EXPECT_EQ(o.run.result, 1);
  }
}

TEST(Inflate, CopyCodeAtTheStartRepeatsZeroLengths) {
  // 16 before any length repeats the initial previous length 0: literals 0..2 stay unused.
  std::vector<uint32_t> lit(257, 0);
  for (uint32_t i = 3; i < 257; ++i) lit[i] = 8;  // 254 codes of 8 bits ...
  lit[3] = lit[4] = 7;  // ... two of them 7 bits: 252 + 2 x 2 = 256 slots, complete
  std::vector<ClSymbol> s = {{16, 0, 2}};
  for (uint32_t i = 3; i < 257; ++i) s.push_back({lit[i], 0, 0});
  s.push_back({1, 0, 0});  // the one distance length
  BitWriter w;
  dynamic_header_raw(w, true, 257, 1, plain_cl_lengths(), s);
  Code lc(lit);
  lc.put(w, 'a');
  lc.put(w, 256);
  Outcome o = decode_all(w.done(), false);
  EXPECT_EQ(o.run.result, 0);
  EXPECT_EQ(o.run.output, Bytes{'a'});
}

// A non-final fixed block of n 9-bit literals: 3 + 9n + 7 bits, then padding `pad` (its low bits).
Bytes nonfinal_block_then_end(uint32_t n, uint32_t pad) {
  BitWriter w;
  fixed_header(w, false);
  for (uint32_t i = 0; i < n; ++i) fixed_literals.put(w, 200);
  fixed_literals.put(w, 256);
  if (w.used) w.bits(pad, 8 - w.used);
  return w.done();
}

TEST(Inflate, StreamEndingAfterANonFinalBlock) {
  // 6 literals: 64 bits, nothing left over: the next header meets the end of the input.
  Outcome aligned = decode_all(nonfinal_block_then_end(6, 0), false);
  EXPECT_EQ(aligned.run.result, 2);
  // 3 literals: 37 bits, 3 bits left over read as the next header.
  EXPECT_EQ(decode_all(nonfinal_block_then_end(3, 0), false).run.result, 1);  // stored, no LEN
  EXPECT_EQ(decode_all(nonfinal_block_then_end(3, 7), false).run.result, 2);  // type 3
  EXPECT_EQ(decode_all(nonfinal_block_then_end(3, 2), false).run.result, 2);  // fixed, then no header
  // 5 literals: 55 bits, 1 bit left: the header is cut.
  EXPECT_EQ(decode_all(nonfinal_block_then_end(5, 1), false).run.result, 2);
}

TEST(Inflate, StreamCutInsideItsLastBlockEndsTheBlock) {
  BitWriter w;
  fixed_header(w, true);
  for (int i = 0; i < 40; ++i) fixed_literals.put(w, 'a' + i % 26);
  Outcome o = decode_all(w.done(), false);  // no end-of-block code; 5 zero bits of padding
  EXPECT_EQ(o.run.result, 0);
  ASSERT_EQ(o.run.output.size(), 40u);
  EXPECT_EQ(o.run.output[39], 'a' + 39 % 26);
}

TEST(Inflate, MembersOfBothVariantsKeepSeparateFixedTables) {
  auto stream = [](bool d64) {
    BitWriter w;
    fixed_header(w, true);
    fixed_literals.put(w, 'k');
    fixed_literals.put(w, 285);
    if (d64) w.bits(7, 16);
    fixed_distances.put(w, 0);
    fixed_literals.put(w, 256);
    return w.done();
  };
  TestInflater t;
  DecodeRun a = t.run(stream(true), true);
  DecodeRun b = t.run(stream(false), false);
  DecodeRun c = t.run(stream(true), true);
  EXPECT_EQ(a.output, Bytes(1 + 3 + 7, 'k'));
  EXPECT_EQ(b.output, Bytes(1 + 258, 'k'));
  EXPECT_EQ(c.output, a.output);
  EXPECT_TRUE(t.z.kept_fixed[0].built);
  EXPECT_TRUE(t.z.kept_fixed[1].built);
  EXPECT_EQ(t.z.kept_fixed[0].literals.header.root_width, 9u);  // every fixed code in the root
  EXPECT_EQ(t.z.kept_fixed[0].distances.header.root_width, 5u);
  t.z.kept_fixed[1].literals.header.size = 12345;  // a mark that a rebuild would overwrite
  EXPECT_EQ(t.run(stream(true), true).output, a.output);
  EXPECT_EQ(t.z.kept_fixed[1].literals.header.size, 12345u);  // built once per variant
  inflater_release(&t.z);
  EXPECT_FALSE(t.z.kept_fixed[0].built);
  EXPECT_FALSE(t.z.kept_fixed[1].built);
  EXPECT_EQ(t.run(stream(true), true).output, a.output);  // and built again after the release
  EXPECT_EQ(t.z.kept_fixed[1].literals.header.size, 512u);
}

TEST(Inflate, TheWindowOfAnEarlierMemberIsReachedBeforeTheStart) {
  auto reach_back = [] {  // distance 4 at the very start of a member
    BitWriter w;
    fixed_header(w, true);
    put_match(w, fixed_literals, fixed_distances, 4, 4, false);
    fixed_literals.put(w, 256);
    return w.done();
  };
  TestInflater t;
  EXPECT_EQ(t.run(reach_back(), false).output, Bytes(4, 0));  // the zeroed window
  // A member that fills the window and goes on by 2 bytes leaves positions 65532..65535 of its
  // first window in place.
  Bytes big = pattern(65538, 9);
  BitWriter s;
  stored_block(s, false, Bytes(big.begin(), big.begin() + 65535));
  stored_block(s, true, Bytes(big.begin() + 65535, big.end()));
  ASSERT_EQ(t.run(s.done(), false).result, 0);
  DecodeRun r = t.run(reach_back(), false);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.output, Bytes(big.begin() + 65532, big.begin() + 65536));
}

// ---- Progress, stop and write failures -------------------------------------------------------------

Bytes three_windows_in_blocks() {
  BitWriter w;
  for (int i = 0; i < 4; ++i) stored_block(w, i == 3, pattern(50000, 10 + i));
  return w.done();
}

TEST(Inflate, ProgressAfterEveryBlockWithTheBytesTaken) {
  BitWriter w;
  stored_block(w, false, Bytes(10, 1));  // 5 + 10 bytes
  stored_block(w, false, Bytes(20, 2));  // 5 + 20
  fixed_header(w, true);
  fixed_literals.put(w, 256);  // 10 bits: 2 bytes
  Bytes stream = w.done();
  ASSERT_EQ(stream.size(), 42u);
  for (size_t chunk : {size_t(0), size_t(1), size_t(16)}) {
    TestInflater t;
    DecodeRun r = decode_with(&t.z, stream, false, chunk);
    EXPECT_EQ(r.result, InflateOk);
    EXPECT_EQ(r.progress, (std::vector<uint64_t>{15, 40, 42})) << chunk;
  }
}

TEST(Inflate, StopRequestEndsTheMemberAfterTheCurrentBlock) {
  TestInflater t;
  Bytes stream = three_windows_in_blocks();
  DecodeOptions options;
  options.stop_at_report = 2;
  DecodeRun r = decode_memory(&t.z, stream.data(), stream.size(), false, options);
  EXPECT_EQ(r.result, InflateStopped);
  EXPECT_EQ(r.progress.size(), 2u);  // no block after the report that asked to stop
  EXPECT_EQ(r.writes, (std::vector<uint32_t>{65536}));  // 100,000 bytes decoded, the rest never written
}

TEST(Inflate, WriteFailureEndsTheMember) {
  for (uint32_t fail_at : {1u, 2u, 4u}) {
    TestInflater t;
    DecodeRun r = decode_with(&t.z, three_windows_in_blocks(), false, 0, fail_at);
    EXPECT_EQ(r.result, 50) << fail_at;
    EXPECT_EQ(r.writes.size(), fail_at) << fail_at;
  }
  TestInflater t;  // also from inside a copy that fills the window
  BitWriter w;
  fixed_header(w, true);
  fixed_literals.put(w, 'a');
  for (int i = 0; i < 300; ++i) put_match(w, fixed_literals, fixed_distances, 258, 1, false);
  fixed_literals.put(w, 256);
  DecodeRun r = decode_with(&t.z, w.done(), false, 0, 1);
  EXPECT_EQ(r.result, 50);
  EXPECT_EQ(r.writes, std::vector<uint32_t>{65536});
}

#ifdef SFX_HOST
TEST(Inflate, DecodingAllocatesNothing) {
  std::vector<uint32_t> lit = literal_lengths(258, {257});
  Code lc(lit), dc({1});
  BitWriter w;
  dynamic_header(w, true, lit, {1});
  lc.put(w, 'm');
  lc.put(w, 256);
  Bytes dynamic = w.done();
  BitWriter f;
  fixed_header(f, true);
  fixed_literals.put(f, 'm');
  fixed_literals.put(f, 256);
  Bytes fixed = f.done();
  TestInflater t;
  host_fail_allocations_after(0);  // the tables live in the Inflater: mem_alloc is never called
  DecodeRun d = decode_memory(&t.z, dynamic.data(), dynamic.size(), false, DecodeOptions());
  DecodeRun x = decode_memory(&t.z, fixed.data(), fixed.size(), false, DecodeOptions());
  host_fail_allocations_after(-1);
  EXPECT_EQ(d.result, InflateOk);
  EXPECT_EQ(x.result, InflateOk);
  EXPECT_EQ(d.output, Bytes{'m'});
  EXPECT_EQ(x.output, Bytes{'m'});
}
#endif

// ---- zlib and 7-Zip fixtures -------------------------------------------------------------------------

Bytes read_file(const std::string& path) { return whole_file<Bytes>(path); }

struct Fixture {
  std::string name;
  bool d64;
};

std::vector<Fixture> fixtures() {
  std::vector<Fixture> list;
  FILE* f = fopen(INFLATE_FIXTURES "/index.txt", "r");
  if (!f) return list;
  char name[200];
  int method;
  while (fscanf(f, "%199s %d", name, &method) == 2) list.push_back({name, method == 9});
  fclose(f);
  return list;
}

TEST(InflateFixtures, DecodeToTheirSourceWithEveryDriver) {
  std::vector<Fixture> list = fixtures();
  ASSERT_GE(list.size(), 25u) << "fixtures missing in " INFLATE_FIXTURES;
  int d64 = 0;
  for (const Fixture& fx : list) {
    Bytes stream = read_file(std::string(INFLATE_FIXTURES "/") + fx.name + ".raw");
    Bytes expected = read_file(std::string(INFLATE_FIXTURES "/") + fx.name + ".out");
    std::vector<uint32_t> writes;
    for (size_t left = expected.size(); left >= InflateWindowSize; left -= InflateWindowSize)
      writes.push_back(InflateWindowSize);
    writes.push_back(static_cast<uint32_t>(expected.size() % InflateWindowSize));
    for (size_t chunk : {size_t(0), size_t(1), size_t(5), size_t(8192)}) {
      if (chunk == 1 && stream.size() > 400000) continue;
      TestInflater t;
      DecodeRun r = t.run(stream, fx.d64, chunk);
      EXPECT_EQ(r.result, 0) << fx.name << " chunk " << chunk;
      EXPECT_TRUE(r.output == expected) << fx.name << " chunk " << chunk;
      EXPECT_EQ(r.writes, writes) << fx.name << " chunk " << chunk;
      EXPECT_LE(r.taken, stream.size());
    }
    d64 += fx.d64;
  }
  EXPECT_GE(d64, 4);
}

TEST(InflateFixtures, CutStreamsAgreeOnEveryDriver) {
  Bytes stream = read_file(INFLATE_FIXTURES "/text-65537.raw");
  Bytes expected = read_file(INFLATE_FIXTURES "/text-65537.out");
  ASSERT_FALSE(stream.empty());
  for (size_t cut = 0; cut < stream.size(); cut += 1 + cut / 8) {
    Bytes part(stream.begin(), stream.begin() + cut);
    Outcome o = decode_all(part, false, "cut " + std::to_string(cut));
    EXPECT_TRUE(o.run.result >= 0 && o.run.result <= 2) << cut;
    if (o.run.result == 0) {  // whatever was produced is the start of the real output
      ASSERT_LE(o.run.output.size(), expected.size());
      size_t good = 0;
      while (good < o.run.output.size() && o.run.output[good] == expected[good]) ++good;
      EXPECT_GT(good + 300, o.run.output.size()) << cut;
    }
  }
}

}  // namespace
