#include "codec/inflate_tables.h"

const uint8_t code_length_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

const uint16_t length_base_deflate[31] = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19,  23,  27, 31,
                                          35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,   0};
const uint16_t length_base_deflate64[31] = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19, 23, 27, 31,
                                            35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3,  0,  0};
const uint8_t length_extra_deflate[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                          3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
const uint8_t length_extra_deflate64[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,  2,
                                            3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16, 99, 99};
const uint16_t distance_base[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
const uint8_t distance_extra_deflate[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                            7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 99, 99};
const uint8_t distance_extra_deflate64[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                              7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

namespace {

// One table on the path from the root to the code being placed.
struct Level {
  uint32_t depth;   // code bits consumed before this table
  uint32_t width;   // bits indexing it
  uint32_t offset;  // index of its first entry in the block
  uint32_t prefix;  // the first `depth` bits of its codes (most significant first)
};

struct Layout {
  const uint32_t* lengths;
  uint32_t s;
  const uint16_t* base;
  const uint8_t* extra;
  const uint16_t* sorted;  // used symbols, shortest codes first, equal lengths in symbol order
  uint32_t used;           // number of them
  uint32_t count[MaxCodeBits + 1];
  uint32_t kmax;
  uint32_t max_width;  // the requested width after clamping: no table is wider
  bool incomplete;     // free code space: entries no code fills must read op 99
};

// Width of a new table that starts at `depth` with a code of `first_length` bits: the width that
// code needs, widened one bit at a time while the code space left at the next length is not filled
// by the codes of that length still to be placed, up to min(kmax - depth, max_width).
uint32_t table_width(const Layout& l, const uint32_t* remaining, uint32_t depth, uint32_t first_length) {
  uint32_t cap = l.kmax - depth < l.max_width ? l.kmax - depth : l.max_width;
  uint32_t width = first_length - depth < cap ? first_length - depth : cap;
  int32_t left = 1 << width;
  while (width < cap) {
    left -= static_cast<int32_t>(remaining[depth + width]);
    if (left <= 0) break;
    ++width;
    left <<= 1;
  }
  return width;
}

DecodeEntry symbol_entry(const Layout& l, uint32_t symbol, uint32_t bits) {
  if (symbol < l.s) return symbol << 16 | (symbol < 256 ? EntryLiteral : EntryEndOfBlock) | bits;
  return make_entry(l.extra[symbol - l.s], bits, l.base[symbol - l.s]);
}

// A new table of 2^width entries at the end of the block; false when it does not fit.
bool open_table(const Layout& l, DecodeEntry* out, uint32_t capacity, uint32_t* total, uint32_t width) {
  uint32_t size = 1u << width;
  if (size > capacity - *total) return false;
  if (l.incomplete) {
    DecodeEntry invalid = make_entry(OpInvalid, 0, 0);
    for (uint32_t i = 0; i < size; ++i) out[*total + i] = invalid;
  }
  *total += size;
  return true;
}

// Copies n entries (a power of two) from `from` to `to` (not overlapping), four at a time from
// n = 4 on. Not turned into a memcpy call: the module's own memcpy goes byte by byte.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((noinline, optimize("no-tree-loop-distribute-patterns")))
#endif
void copy_entries(DecodeEntry* to, const DecodeEntry* from, uint32_t n) {
  if (n < 4) {
    for (uint32_t i = 0; i < n; ++i) to[i] = from[i];
    return;
  }
  for (uint32_t i = 0; i < n; i += 4) {
    DecodeEntry t[4];
    __builtin_memcpy(t, from + i, sizeof t);
    __builtin_memcpy(to + i, t, sizeof t);
  }
}

// Places every code in canonical order, in one pass: each table is laid out when its first code
// comes. Returns the entry count, or 0 when the block would pass `capacity`.
// The root table grows by doubling: while its codes are placed, only its first 2^done entries are
// final (each code of up to `done` bits stored once, at its own index); before a longer code comes,
// the first half is copied over the second, which repeats every shorter code as its extra index
// bits demand. Codes longer than the root fill their sub-table entry by entry.
// `huff` is the current code bit-reversed, the way the input presents it: its low d bits are the
// code's first d bits, which index the table chain down to depth d. Stepping it to the next code
// is an increment from the top bit down; the canonical order makes the next length's first code
// this one plus 1 with zeros appended, which the reversed form gives for free.
uint32_t place_codes(const Layout& l, DecodeEntry* out, uint32_t capacity, uint32_t* root_width) {
  uint32_t remaining[MaxCodeBits + 1];
  for (uint32_t len = 0; len <= MaxCodeBits; ++len) remaining[len] = l.count[len];
  Level levels[MaxCodeBits + 1];
  levels[0] = Level{0, table_width(l, remaining, 0, l.lengths[l.sorted[0]]), 0, 0};
  const uint32_t root = levels[0].width;
  *root_width = root;
  uint32_t total = 0;
  if (!open_table(l, out, capacity, &total, root)) return 0;
  uint32_t top = 0;  // deepest level still open
  uint32_t huff = 0;
  uint32_t done = l.lengths[l.sorted[0]] < root ? l.lengths[l.sorted[0]] : root;

  uint32_t i = 0;
  for (; i < l.used; ++i) {  // the codes that end in the root: one store each
    uint32_t symbol = l.sorted[i];
    uint32_t len = l.lengths[symbol];
    if (len > root) break;
    for (; done < len; ++done) copy_entries(out + (1u << done), out, 1u << done);
    --remaining[len];
    out[huff & ((1u << len) - 1)] = symbol_entry(l, symbol, len);
    uint32_t step = 1u << (len - 1);
    while (huff & step) step >>= 1;
    huff = step ? (huff & (step - 1)) + step : 0;
  }
  for (; done < root; ++done) copy_entries(out + (1u << done), out, 1u << done);

  for (; i < l.used; ++i) {  // the longer ones, through their sub-tables
    uint32_t symbol = l.sorted[i];
    uint32_t len = l.lengths[symbol];
    uint32_t k = 0;
    while (len > levels[k].depth + levels[k].width) {
      const Level& at = levels[k];
      uint32_t depth = at.depth + at.width;
      uint32_t prefix = huff & ((1u << depth) - 1);
      if (top > k && levels[k + 1].prefix == prefix) {
        ++k;
        continue;
      }
      uint32_t width = table_width(l, remaining, depth, len);
      uint32_t offset = total;
      if (offset > MaxTableEntries || !open_table(l, out, capacity, &total, width)) return 0;
      out[at.offset + (prefix >> at.depth)] = make_entry(OpLinkBase + width, at.width, offset);
      levels[k + 1] = Level{depth, width, offset, prefix};
      top = ++k;
    }
    --remaining[len];
    const Level& at = levels[k];
    uint32_t bits = len - at.depth;
    DecodeEntry e = symbol_entry(l, symbol, bits);
    uint32_t size = 1u << at.width;
    DecodeEntry* table = out + at.offset;
    for (uint32_t index = (huff & ((1u << len) - 1)) >> at.depth; index < size; index += 1u << bits)
      table[index] = e;
    uint32_t step = 1u << (len - 1);
    while (huff & step) step >>= 1;
    huff = step ? (huff & (step - 1)) + step : 0;
  }
  return total;
}

}  // namespace

BuildResult build_decode_table(const uint32_t* lengths, uint32_t n, uint32_t s, const uint16_t* base,
                               const uint8_t* extra, DecodeTable* table, uint32_t capacity, uint32_t* width) {
  uint32_t requested = *width;
  *width = 0;
  table->root_width = 0;
  table->size = 0;
  if (n > MaxCodeSymbols) return BuildOversubscribed;

  Layout l;
  l.lengths = lengths;
  l.s = s;
  l.base = base;
  l.extra = extra;
  for (uint32_t len = 0; len <= MaxCodeBits; ++len) l.count[len] = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (lengths[i] > MaxCodeBits) return BuildOversubscribed;
    ++l.count[lengths[i]];
  }
  if (l.count[0] == n) return BuildComplete;

  uint32_t kmin = 1;
  while (!l.count[kmin]) ++kmin;
  uint32_t kmax = MaxCodeBits;
  while (!l.count[kmax]) --kmax;
  if (requested < 1) requested = 1;
  if (requested > kmax) requested = kmax;

  // Code space left after each length, in units of that length; it may never go negative.
  int32_t space = 1 << kmin;
  for (uint32_t len = kmin; len < kmax; ++len) {
    space -= static_cast<int32_t>(l.count[len]);
    if (space < 0) return BuildOversubscribed;
    space <<= 1;
  }
  space -= static_cast<int32_t>(l.count[kmax]);
  if (space < 0) return BuildOversubscribed;

  // Counting sort of the used symbols by code length.
  uint16_t sorted[MaxCodeSymbols];
  uint32_t start[MaxCodeBits + 1];
  uint32_t at = 0;
  for (uint32_t len = 1; len <= MaxCodeBits; ++len) {
    start[len] = at;
    at += l.count[len];
  }
  for (uint32_t i = 0; i < n; ++i)
    if (lengths[i]) sorted[start[lengths[i]]++] = static_cast<uint16_t>(i);
  l.sorted = sorted;
  l.used = at;
  l.kmax = kmax;
  l.max_width = requested;
  l.incomplete = space > 0;

  uint32_t root_width = 0;
  uint32_t size = place_codes(l, table_entries(table), capacity, &root_width);
  if (!size) return BuildNoMemory;
  table->root_width = root_width;
  table->size = size;
  *width = root_width;
  return space > 0 && kmax != 1 ? BuildIncomplete : BuildComplete;
}
