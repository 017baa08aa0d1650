// Prefix-code lookup tables of the Deflate decoder and the constant tables of both variants.
//
// A prefix code is decoded through a root table indexed by the next input bits (as many as its
// width, least significant bit first) and sub-tables for longer codes. All tables of one code live
// in one block of entries that the caller provides (a DecodeTable header followed by `capacity`
// entries, no allocation): the root table first, then every sub-table; a link entry names its
// sub-table by the index of the sub-table's first entry within the block.
#pragma once

#include <stdint.h>

// One packed 32-bit table entry:
//
//   31              16  15  14  13 12  11    8  7            0
//  +------------------+---+---+------+-------+--------------+
//  |  value / link    | L | X | kind |  aux  |    total     |
//  +------------------+---+---+------+-------+--------------+
//
//   total  input bits the entry consumes at its level: the code length minus the depth at which its
//          table starts, plus the extra bits of a length or distance code; for a link, the width of
//          the table holding the link. The fast loop drops `total` bits at once and takes the
//          extra bits from the bits it held before, one mask and shift:
//            extra = (bits_before & mask(total)) >> aux
//   aux    length or distance code: the code length at its level (total - aux extra bits follow);
//          link: the width of the sub-table; otherwise 0
//   L      literal (or, for the code-length code, a symbol 0..18): value is the symbol
//   X      exceptional, with kind 0 a link to a sub-table (value is its first entry's index in the
//          block), 1 the end of block, 2 no symbol (an invalid code: total is then the length of
//          a code that has no meaning, or 0 for code space no code fills)
//          A length or distance code has L, X and kind 0 (so aux is also bits 8..12 of the entry,
//          bit 12 being 0); its value is the base.
//   value  16 bits: the bases reach 49,153 (distance) and 258 (length), links stay below 65,536
//          entries (build_decode_table checks)
//
// The accessors below present an entry as (op, bits, value): bits the code length at its level,
// op 0..16 for a length or distance code with `op` extra bits, 31 end of block, 32 literal,
// 33..48 a link to a sub-table of op - 32 bits, 99 no symbol.
typedef uint32_t DecodeEntry;

enum DecodeOp : uint32_t {
  OpExtraMax = 16,
  OpEndOfBlock = 31,
  OpLiteral = 32,
  OpLinkBase = 32,  // op - OpLinkBase is the sub-table's width
  OpLinkMax = 48,
  OpInvalid = 99,
};

constexpr DecodeEntry EntryLiteral = 1u << 15;
constexpr DecodeEntry EntryExceptional = 1u << 14;
constexpr DecodeEntry EntryEndOfBlock = EntryExceptional | 1u << 12;
constexpr DecodeEntry EntryInvalid = EntryExceptional | 2u << 12;
constexpr DecodeEntry EntryKindMask = EntryLiteral | EntryExceptional | 3u << 12;

inline uint32_t entry_total(DecodeEntry e) { return e & 0xFF; }
inline uint32_t entry_aux(DecodeEntry e) { return (e >> 8) & 0xF; }
inline uint32_t entry_value(DecodeEntry e) { return e >> 16; }
inline uint32_t entry_bits(DecodeEntry e) {
  return e & (EntryLiteral | EntryExceptional) ? entry_total(e) : entry_aux(e);
}
inline uint32_t entry_op(DecodeEntry e) {
  if (e & EntryLiteral) return OpLiteral;
  if (!(e & EntryExceptional)) return entry_total(e) - entry_aux(e);
  uint32_t kind = e & EntryKindMask;
  return kind == EntryExceptional ? OpLinkBase + entry_aux(e) : kind == EntryEndOfBlock ? OpEndOfBlock : OpInvalid;
}
constexpr DecodeEntry make_entry(uint32_t op, uint32_t bits, uint32_t value) {
  return op == OpLiteral      ? value << 16 | EntryLiteral | bits
         : op <= OpExtraMax   ? value << 16 | bits << 8 | (bits + op)
         : op == OpEndOfBlock ? value << 16 | EntryEndOfBlock | bits
         : op > OpLinkBase && op <= OpLinkMax ? value << 16 | EntryExceptional | (op - OpLinkBase) << 8 | bits
                                              : value << 16 | EntryInvalid | bits;
}

// Deflate codes are at most 15 bits long; literal/length codes number at most 288, distance codes 32,
// so a dynamic block header declares at most 320 lengths.
constexpr uint32_t MaxCodeBits = 15;
constexpr uint32_t MaxCodeSymbols = 320;
// Entries of one block are named by 16-bit links.
constexpr uint32_t MaxTableEntries = 65535;

// The header of a table block; `size` entries follow it, the root table first
// (table_entries(t)[0 .. 2^root_width)).
struct DecodeTable {
  uint32_t root_width;  // bits indexing the root table
  uint32_t size;        // entries in use (root table and all sub-tables)
};

inline const DecodeEntry* table_entries(const DecodeTable* t) { return reinterpret_cast<const DecodeEntry*>(t + 1); }
inline DecodeEntry* table_entries(DecodeTable* t) { return reinterpret_cast<DecodeEntry*>(t + 1); }

// Entries a block needs at most for a code of n symbols of up to 15 bits and a requested root
// width r of at least 8 (or at least the longest code): the root, and per symbol at most one
// sub-table. A sub-table starts at depth r or deeper, so it is at most 15 - r bits wide, and since
// that is less than r a code never needs a second level; each sub-table is opened by a code that
// ends in it.
constexpr uint32_t table_capacity(uint32_t n, uint32_t r) { return (1u << r) + n * (1u << (MaxCodeBits - r)); }

// A table block of fixed size.
template <uint32_t Capacity>
struct DecodeTableOf {
  DecodeTable header;
  DecodeEntry entries[Capacity];
};

enum BuildResult : int32_t { BuildComplete = 0, BuildIncomplete = 1, BuildOversubscribed = 2, BuildNoMemory = 3 };

// Builds the lookup tables of the prefix code given by `lengths[0 .. n)` (0 = symbol unused) into
// `table`, whose block holds `capacity` entries, in one pass over the codes.
// Symbols below `s` are simple: below 256 a literal (op 32, value = symbol), from 256 on an end of
// block (op 31). Symbol i from s on gets op `extra[i - s]` and value `base[i - s]` (base and extra
// must then hold n - s entries).
// In: *width is the requested root width. Out: the block, and *width, the actual root width: the
// requested one (at least 1) lowered to the longest code; 0 when every length is 0 (the block is
// then empty).
// Result: BuildComplete; BuildIncomplete (free code space left; a single code of length 1 counts as
// complete) with a usable table whose unfilled entries have op 99; BuildOversubscribed, also for a
// length above 15 or n above 320; BuildNoMemory when the tables pass `capacity` (never for a
// capacity from table_capacity) or the 16-bit links.
BuildResult build_decode_table(const uint32_t* lengths, uint32_t n, uint32_t s, const uint16_t* base,
                               const uint8_t* extra, DecodeTable* table, uint32_t capacity, uint32_t* width);

// Constant tables. Length codes 257..287 are indexed from 0; the entries for 285 differ by variant
// (Deflate: length 258, no extra bits; Deflate64: length 3 + 16 extra bits). Extra 99 marks codes
// without meaning (length codes 286 and 287; distance codes 30 and 31 in Deflate), whose entries
// then decode as op 99.
extern const uint8_t code_length_order[19];
extern const uint16_t length_base_deflate[31];
extern const uint16_t length_base_deflate64[31];
extern const uint8_t length_extra_deflate[31];
extern const uint8_t length_extra_deflate64[31];
extern const uint16_t distance_base[32];
extern const uint8_t distance_extra_deflate[32];
extern const uint8_t distance_extra_deflate64[32];
