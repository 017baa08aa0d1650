// build_decode_table alone: any lengths (0..15), symbol count, simple-code count and requested
// width. A table, when there is one, must decode every code to its symbol in exactly its length,
// keep every link inside the block and have the root width the rules give; the decoder's block
// sizes must hold every code.
#include <stdint.h>
#include <stdlib.h>

#include <stdio.h>

#include "../tests/codec/prefix_code.h"
#include "codec/inflate_tables.h"

#define require(ok)                                             \
  do {                                                          \
    if (!(ok)) {                                                \
      fprintf(stderr, "build_decode_table: failed: %s\n", #ok); \
      abort();                                                  \
    }                                                           \
  } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t n = 1 + (data[0] | data[1] << 8) % MaxCodeSymbols;
  uint32_t requested = data[2] % 16;
  // Simple codes: the literal/length layout (257) when the top bit is set, else 0..n.
  uint32_t s = data[3] & 0x80 ? (n < 257 ? n : 257) : data[3] % (n + 1);
  uint32_t lengths[MaxCodeSymbols] = {};
  for (uint32_t i = 0; i < n && 4 + i / 2 < size; ++i) lengths[i] = (data[4 + i / 2] >> (i % 2 * 4)) & 15;
  uint16_t base[MaxCodeSymbols];
  uint8_t extra[MaxCodeSymbols];
  for (uint32_t i = 0; i < MaxCodeSymbols; ++i) {
    base[i] = static_cast<uint16_t>(i * 7);
    extra[i] = static_cast<uint8_t>(i % 17);
  }
  // Roots of 8 bits and more get the block the decoder sizes by table_capacity, which must always
  // suffice; narrower ones a block as large as links can name.
  static DecodeTableOf<MaxTableEntries + (1u << MaxCodeBits)> block;
  DecodeTable* table = &block.header;
  uint32_t capacity = requested >= 8 ? table_capacity(n, requested) : MaxTableEntries + (1u << MaxCodeBits);
  uint32_t width = requested;
  BuildResult r = build_decode_table(lengths, n, s, base, extra, table, capacity, &width);
  require(r == BuildComplete || r == BuildIncomplete || r == BuildOversubscribed || r == BuildNoMemory);
  require(requested < 8 || r != BuildNoMemory);
  uint32_t count[16] = {};
  for (uint32_t i = 0; i < n; ++i) ++count[lengths[i]];
  if (r == BuildOversubscribed || r == BuildNoMemory || count[0] == n) {
    require(width == 0);
    return 0;
  }
  require(table->root_width == width && table->size <= capacity);
  uint32_t kmax = 15;
  while (!count[kmax]) --kmax;
  uint32_t m = requested < 1 ? 1 : requested > kmax ? kmax : requested;
  require(width == m);

  const DecodeEntry* e = table_entries(table);
  uint32_t codes[MaxCodeSymbols];
  canonical_codes(lengths, n, codes);
  for (uint32_t sym = 0; sym < n; ++sym) {
    uint32_t len = lengths[sym];
    if (!len) continue;
    uint32_t bits = reverse_bits(codes[sym], len);
    uint32_t w = width, consumed = 0, at = 0;
    DecodeEntry x = e[bits & ((1u << w) - 1)];
    while (entry_op(x) > OpLinkBase && entry_op(x) <= OpLinkMax) {
      require(entry_bits(x) == w);
      consumed += w;
      bits >>= w;
      w = entry_op(x) - OpLinkBase;
      at = entry_value(x);
      require(w >= 1 && at + (1u << w) <= table->size);
      x = e[at + (bits & ((1u << w) - 1))];
    }
    consumed += entry_bits(x);
    require(consumed == len);
    if (sym < s) {
      require(entry_op(x) == (sym < 256 ? uint32_t(OpLiteral) : uint32_t(OpEndOfBlock)) && entry_value(x) == sym);
    } else {
      require(entry_op(x) == extra[sym - s] && entry_value(x) == base[sym - s]);
    }
  }
  return 0;
}
