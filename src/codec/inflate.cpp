#include "codec/inflate.h"

namespace {

constexpr uint32_t WordBits = sizeof(BitBuffer) * 8;
constexpr uint32_t WordBytes = sizeof(BitBuffer);
constexpr uint32_t CountMask = WordBits - 1;
constexpr uint32_t WindowMask = InflateWindowSize - 1;

// The result of a step that has not ended its block; never returned by inflater_run.
constexpr InflateResult Continue = static_cast<InflateResult>(-1);

// A code the decoder cannot use, as its result: over-subscribed is a bad header, no memory stays no
// memory, and an incomplete code, or an empty one where codes are needed, is bad data.
InflateResult build_failure(BuildResult r) {
  return r == BuildNoMemory ? InflateNoMemory : r == BuildOversubscribed ? InflateBadHeader : InflateBadData;
}

// Longest codes and extra fields of either variant: a literal/length code of 15 bits, 16 length
// extra bits (Deflate64 code 285), a distance code of 15 bits and 14 distance extra bits.
constexpr uint32_t MaxLengthExtra = 16;
constexpr uint32_t MaxDistanceBits = MaxCodeBits + 14;

// Fast-loop entry assumptions, tested before every round:
//  - at least FastInputMargin bytes remain in the current run. A round takes at most four word
//    refills (32-bit words: one literal, or a copy with refills before the length extra bits, the
//    distance code, the distance extra bits and for the next round; 64-bit words: up to three
//    literals and a refill, then possibly a copy with two more), each reading one word and
//    advancing less than a word, so no refill reads past input.end;
//  - window_pos is at most FastOutputLimit, so what one round writes (up to three literals, then
//    possibly a literal or a copy of up to 258 bytes) ends before the window end and needs no
//    flush. Longer copies (Deflate64) go through copy_match.
constexpr uint32_t FastInputMargin = 4 * WordBytes;
constexpr uint32_t FastMaxCopy = 258;
constexpr uint32_t FastRoundLiterals = 3;
constexpr uint32_t FastOutputLimit = InflateWindowSize - FastRoundLiterals - FastMaxCopy - 1;
static_assert(FastOutputLimit + FastRoundLiterals + FastMaxCopy + 15 < InflateWindowBytes,
              "a piecewise copy stays within the slack");
// Bits a round needs before it starts: a literal/length code, plus on 64-bit words the extra bits
// of a length (on 32-bit words those are refilled for separately).
constexpr uint32_t RoundBits = WordBits >= 64 ? MaxCodeBits + MaxLengthExtra : MaxCodeBits;

struct Variant {
  const uint16_t* length_base;
  const uint8_t* length_extra;
  const uint8_t* distance_extra;
};

const Variant variants[2] = {
    {length_base_deflate, length_extra_deflate, distance_extra_deflate},
    {length_base_deflate64, length_extra_deflate64, distance_extra_deflate64},
};

// Stands in for the distance table of a block that declares no distance code: every lookup meets
// op 99. Such a block declares no length code either (NL = 257), so it is never consulted.
struct EmptyTable {
  DecodeTable header;
  DecodeEntry entry;
};
const EmptyTable no_distance_code = {{0, 1}, make_entry(OpInvalid, 0, 0)};

// The low n bits (n at most 31): a table load instead of a variable shift.
struct BitMasks {
  uint32_t m[32];
  constexpr BitMasks() : m() {
    for (uint32_t i = 0; i < 32; ++i) m[i] = (1u << i) - 1;
  }
};
constexpr BitMasks bit_mask_table;
constexpr const uint32_t* bit_masks = bit_mask_table.m;
inline BitBuffer low_bits(BitBuffer value, uint32_t n) { return value & bit_masks[n]; }

inline BitBuffer load_word(const uint8_t* p) {
  BitBuffer w;
  __builtin_memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = sizeof w == 8 ? __builtin_bswap64(w) : __builtin_bswap32(w);
#endif
  return w;
}

// ---- Input through the source: the careful path ----------------------------------------------
//
// Bits of bit_buffer at and above bit_count are either zero or the low bits of *input.next (a word
// refill of the fast loop loads the next partial byte too); a byte taken here is ORed over them,
// which leaves them unchanged. Whoever advances input.next directly first clears the buffer.

// Makes the next run current; false at the end of the input.
bool next_run(Inflater* z) {
  InflateSource& in = z->input;
  z->taken_before += static_cast<uint64_t>(in.end - z->run_start);
  bool more = in.refill && in.refill(&in);
  z->run_start = in.next;
  if (!more) {
    in.end = in.next;
    z->end_of_input = true;
  }
  return more;
}

// Takes whole bytes until at least n bits (at most 16) are there or the input has ended: a word
// at once while the run holds one (as the fast loop refills), else byte by byte.
inline void need_bits(Inflater* z, uint32_t n) {
  if (z->bit_count >= n) return;
  InflateSource& in = z->input;
  if (static_cast<uintptr_t>(in.end - in.next) >= WordBytes) {
    z->bit_buffer |= load_word(in.next) << z->bit_count;
    in.next += (WordBits - 1 - z->bit_count) >> 3;
    z->bit_count |= WordBits - 8;
    return;
  }
  while (z->bit_count < n) {
    if (in.next == in.end && !next_run(z)) return;
    z->bit_buffer |= static_cast<BitBuffer>(*in.next++) << z->bit_count;
    z->bit_count += 8;
  }
}

// Consuming more bits than there are (only after the end of the input) leaves an empty buffer.
void drop_bits(Inflater* z, uint32_t n) {
  if (n <= z->bit_count) {
    z->bit_buffer >>= n;
    z->bit_count -= n;
  } else {
    z->bit_buffer = 0;
    z->bit_count = 0;
  }
}

uint32_t get_bits(Inflater* z, uint32_t n) {
  need_bits(z, n);
  uint32_t value = static_cast<uint32_t>(low_bits(z->bit_buffer, n));
  drop_bits(z, n);
  return value;
}

// Looks up one code bit-group by bit-group: the root entry with `width` bits, then one entry per
// sub-table level.
DecodeEntry decode_careful(Inflater* z, const DecodeTable* table, uint32_t width) {
  const DecodeEntry* entries = table_entries(table);
  need_bits(z, width);
  DecodeEntry e = entries[low_bits(z->bit_buffer, width)];
  while ((e & EntryKindMask) == EntryExceptional) {  // a link: its total is the width of its table
    drop_bits(z, entry_total(e));
    uint32_t bits = entry_aux(e);
    need_bits(z, bits);
    e = entries[entry_value(e) + low_bits(z->bit_buffer, bits)];
  }
  drop_bits(z, entry_bits(e));
  return e;
}

// ---- Output -------------------------------------------------------------------------------------

InflateResult flush_window(Inflater* z) {
  z->window_pos = 0;
  return z->write_output(z->write_context, z->output_window, InflateWindowSize);
}

inline void copy8(uint8_t* d, const uint8_t* s) {
  uint64_t t;
  __builtin_memcpy(&t, s, 8);
  __builtin_memcpy(d, &t, 8);
}

inline void copy16(uint8_t* d, const uint8_t* s) {
  uint64_t t[2];
  __builtin_memcpy(t, s, 16);
  __builtin_memcpy(d, t, 16);
}

inline void copy4(uint8_t* d, const uint8_t* s) {
  uint32_t t;
  __builtin_memcpy(&t, s, 4);
  __builtin_memcpy(d, &t, 4);
}

// Copies n bytes with the result of a byte-by-byte copy from the lowest address up, so that an
// overlapping source just behind the destination repeats its pattern. Never writes beyond d + n:
// the bytes after the copy are window history a later distance may still reach.
// With source and destination at least 8 bytes apart, 8-byte pieces give that result: each piece is
// read before it is written, and a source piece behind the destination has been written in full
// before it is read. The last piece is moved back to end exactly at d + n; the bytes it writes twice
// already hold their final values (4-byte pieces work the same way for 4 to 7 bytes).
// A source 1 to 7 bytes behind repeats a period of that many bytes: after the first 8 to 14 bytes
// (a whole number of periods) the copy goes on from that many bytes back, which is 8 or more.
inline void copy_forward(uint8_t* d, const uint8_t* s, uint32_t n) {
  uintptr_t gap = d > s ? static_cast<uintptr_t>(d - s) : static_cast<uintptr_t>(s - d);
  if (gap < 8 && d > s && n >= 16) {
    uint32_t period = static_cast<uint32_t>(gap) * ((8 + static_cast<uint32_t>(gap) - 1) / static_cast<uint32_t>(gap));
    for (uint32_t i = 0; i < period; ++i) d[i] = s[i];
    d += period;
    n -= period;
    s = d - period;
    gap = period;
  }
  if (gap >= 16 && n >= 16) {  // stored data and long matches: the same with 16-byte pieces
    uint32_t done = 0;
    do {
      copy16(d + done, s + done);
      done += 16;
    } while (done + 16 <= n);
    if (done < n) copy16(d + n - 16, s + n - 16);
  } else if (gap >= 8) {
    if (n >= 8) {
      uint32_t done = 0;
      do {
        copy8(d + done, s + done);
        done += 8;
      } while (done + 8 <= n);
      if (done < n) copy8(d + n - 8, s + n - 8);
    } else if (n >= 4) {
      copy4(d, s);
      copy4(d + n - 4, s + n - 4);
    } else {
      while (n--) *d++ = *s++;
    }
  } else {
    while (n--) *d++ = *s++;
  }
}

// The fast loop's copy of a match whose source lies `distance` bytes behind d inside the window (no
// wrap): as copy_forward, with the distance known and n at least 3 (the shortest match).
inline void copy_back(uint8_t* d, uint32_t distance, uint32_t n) {
  const uint8_t* s = d - distance;
  if (distance >= 8) {
    if (n >= 8) {
      uint32_t done = 0;
      do {
        copy8(d + done, s + done);
        done += 8;
      } while (done + 8 <= n);
      if (done < n) copy8(d + n - 8, s + n - 8);
    } else if (n >= 4) {
      copy4(d, s);
      copy4(d + n - 4, s + n - 4);
    } else {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  } else {
    copy_forward(d, s, n);
  }
}

// A copy of `length` bytes from `distance` back, in pieces that end at the window end: each piece
// is min(remaining, window size - max(source, window_pos)) bytes; a full window is flushed.
InflateResult copy_match(Inflater* z, uint32_t distance, uint32_t length) {
  uint8_t* window = z->output_window;
  uint32_t pos = z->window_pos;
  uint32_t src = (pos - distance) & WindowMask;
  while (length) {
    uint32_t high = src > pos ? src : pos;
    uint32_t piece = InflateWindowSize - high;
    if (piece > length) piece = length;
    copy_forward(window + pos, window + src, piece);
    pos += piece;
    src = (src + piece) & WindowMask;
    length -= piece;
    if (pos == InflateWindowSize) {
      InflateResult r = flush_window(z);
      if (r) return r;
      pos = 0;
    }
  }
  z->window_pos = pos;
  return InflateOk;
}

// ---- Symbols ------------------------------------------------------------------------------------

// One literal, copy or end of block through the careful path. Returns Continue, or 0 at the end of
// the block (also when the input ended during the symbol), or an error.
InflateResult careful_symbol(Inflater* z, const DecodeTable* literals, const DecodeTable* distances, uint32_t lw,
                       uint32_t dw) {
  DecodeEntry e = decode_careful(z, literals, lw);
  if (e & EntryLiteral) {
    z->output_window[z->window_pos++] = static_cast<uint8_t>(entry_value(e));
    if (z->window_pos == InflateWindowSize) {
      InflateResult r = flush_window(z);
      if (r) return r;
    }
  } else if (!(e & EntryExceptional)) {
    uint32_t length = entry_value(e) + get_bits(z, entry_total(e) - entry_aux(e));
    e = decode_careful(z, distances, dw);
    if (e & (EntryLiteral | EntryExceptional)) return InflateBadData;
    uint32_t distance = entry_value(e) + get_bits(z, entry_total(e) - entry_aux(e));
    InflateResult r = copy_match(z, distance, length);
    if (r) return r;
  } else if ((e & EntryKindMask) == EntryEndOfBlock) {
    return InflateOk;
  } else {
    return InflateBadData;
  }
  return z->end_of_input ? InflateOk : Continue;
}

// Decodes symbols straight from the run while the entry assumptions hold (see FastInputMargin).
// Returns Continue when they no longer hold, else the block's result. It never meets the end of
// the input, so it behaves exactly as careful_symbol does on the same bits.
InflateResult fast_symbols(Inflater* z, const DecodeTable* literals, const DecodeTable* distances, uint32_t lw,
                     uint32_t dw) {
  const uint8_t* in = z->input.next;
  if (static_cast<uintptr_t>(z->input.end - in) < FastInputMargin || z->window_pos > FastOutputLimit)
    return Continue;
  const uint8_t* const in_limit = z->input.end - FastInputMargin;
  uint8_t* const window = z->output_window;
  uint32_t pos = z->window_pos;
  BitBuffer bits = z->bit_buffer;
  uint32_t count = z->bit_count;
  const DecodeEntry* const lit = table_entries(literals);
  const DecodeEntry* const dist = table_entries(distances);
  const BitBuffer lmask = (static_cast<BitBuffer>(1) << lw) - 1;
  const BitBuffer dmask = (static_cast<BitBuffer>(1) << dw) - 1;
  // Copies from at least this far back go in whole 16-byte pieces (see below). Deflate64 distances
  // reach the whole window, so its copies are exact: no distance reaches its limit.
  const uint32_t wide_distance = z->deflate64 ? InflateWindowSize + 1 : 8;
  InflateResult result = Continue;

  // `count` holds the number of valid bits in its low log2(WordBits) bits only: whole entries are
  // subtracted from it (their low byte is the total they consume, the bits above it only disturb
  // the bits of `count` above the word's bit count), so every read of it masks with CountMask.
  // Tops the buffer up to WordBits - 8 .. WordBits - 1 bits with one unaligned word: the bytes
  // that fit whole are taken (~count & CountMask is WordBits - 1 - count), the partial one is
  // loaded but not counted (see need_bits).
#define SFX_REFILL()                                 \
  do {                                               \
    bits |= load_word(in) << (count & CountMask);    \
    in += (~count & CountMask) >> 3;                 \
    count |= WordBits - 8;                           \
  } while (0)
#define SFX_DROP(n)  \
  do {               \
    bits >>= (n);    \
    count -= (n);    \
  } while (0)
  // Drops the total of entry e (at most 31 bits).
#define SFX_DROP_ENTRY(e)            \
  do {                               \
    bits >>= ((e) & CountMask);      \
    count -= (e);                    \
  } while (0)
#define SFX_COUNT (count & CountMask)
  // The value of a length or distance entry whose `total` bits were held in `before`: the base
  // plus the extra bits above the code (see inflate_tables.h). Bit 12 of such an entry is 0, so
  // the shift takes bits 8..12 whole.
#define SFX_BASE_PLUS_EXTRA(e, before) \
  (entry_value(e) + ((static_cast<uint32_t>(before) & bit_masks[entry_total(e)]) >> (((e) >> 8) & 31)))

  // Each round starts with `e`, the literal/length entry at the current bits, and with enough bits
  // for its code and the extra bits of a length (RoundBits).
  SFX_REFILL();
  DecodeEntry e = lit[bits & lmask];
  do {
    if (e & EntryLiteral) {
      SFX_DROP_ENTRY(e);
      window[pos++] = static_cast<uint8_t>(entry_value(e));
      if (WordBits >= 64) {
        // A 64-bit refill leaves at least 56 bits: room for three literal codes of up to 15 bits.
        e = lit[bits & lmask];
        if (!(e & EntryLiteral)) goto refilled;
        SFX_DROP_ENTRY(e);
        window[pos++] = static_cast<uint8_t>(entry_value(e));
        e = lit[bits & lmask];
        if (!(e & EntryLiteral)) goto refilled;
        SFX_DROP_ENTRY(e);
        window[pos++] = static_cast<uint8_t>(entry_value(e));
      }
      SFX_REFILL();
      e = lit[bits & lmask];
      continue;
    refilled:
      // A refill only adds bits above those the entry was looked up with, so it stays valid. The
      // entry is no literal: the round goes on with it (the limits allow for that).
      if (SFX_COUNT < RoundBits) SFX_REFILL();
    }
    if (e & EntryExceptional) {  // a sub-table, the end of the block or an invalid code
      while ((e & EntryKindMask) == EntryExceptional) {
        SFX_DROP_ENTRY(e);
        e = lit[entry_value(e) + low_bits(bits, entry_aux(e))];
      }
      if (e & EntryLiteral) {
        SFX_DROP_ENTRY(e);
        window[pos++] = static_cast<uint8_t>(entry_value(e));
        SFX_REFILL();
        e = lit[bits & lmask];
        continue;
      }
      if (e & EntryExceptional) {
        if ((e & EntryKindMask) != EntryEndOfBlock) {
          result = InflateBadData;
          break;
        }
        SFX_DROP_ENTRY(e);
        result = InflateOk;
        break;
      }
    }
    // A length code: its code and extra bits are in the buffer (RoundBits), except on 32-bit words
    // for the 16 extra bits of Deflate64's code 285.
    uint32_t length;
    if (WordBits >= 64 || entry_total(e) <= SFX_COUNT) {
      BitBuffer before = bits;
      SFX_DROP_ENTRY(e);
      length = SFX_BASE_PLUS_EXTRA(e, before);
    } else {
      SFX_DROP(entry_aux(e));
      SFX_REFILL();
      uint32_t extra = entry_total(e) - entry_aux(e);
      length = entry_value(e) + static_cast<uint32_t>(low_bits(bits, extra));
      SFX_DROP(extra);
    }

    if (SFX_COUNT < (WordBits < 64 ? MaxCodeBits : MaxDistanceBits)) SFX_REFILL();
    e = dist[bits & dmask];
    if (e & (EntryLiteral | EntryExceptional)) {
      while ((e & EntryKindMask) == EntryExceptional) {
        SFX_DROP_ENTRY(e);
        e = dist[entry_value(e) + low_bits(bits, entry_aux(e))];
      }
      if (e & (EntryLiteral | EntryExceptional)) {
        result = InflateBadData;
        break;
      }
    }
    // 64-bit words hold the longest distance code with its extra bits (MaxDistanceBits); 32-bit
    // ones may need a refill between the code and its extra bits.
    uint32_t distance;
    if (WordBits >= 64 || entry_total(e) <= SFX_COUNT) {
      BitBuffer before = bits;
      SFX_DROP_ENTRY(e);
      distance = SFX_BASE_PLUS_EXTRA(e, before);
    } else {
      SFX_DROP(entry_aux(e));
      SFX_REFILL();
      uint32_t extra = entry_total(e) - entry_aux(e);
      distance = entry_value(e) + static_cast<uint32_t>(low_bits(bits, extra));
      SFX_DROP(extra);
    }
    SFX_REFILL();
    e = lit[bits & lmask];  // the next round's entry, looked up while the copy runs

    if (length <= FastMaxCopy) {
      uint8_t* d = window + pos;
      if (__builtin_expect(distance <= pos && distance >= wide_distance, 1)) {
        // Whole 16-byte pieces, up to 15 bytes past the match: within the slack at the window end,
        // and elsewhere on bytes the next output overwrites before any Deflate distance (at most
        // 32,768) can reach them: they lie 65,536 - 16 or more behind every later position.
        // Each 8-byte move reads bytes already final, as the distance is at least 8.
        const uint8_t* s = d - distance;
        uint8_t* const end = d + length;
        do {
          copy8(d, s);
          copy8(d + 8, s + 8);
          d += 16;
          s += 16;
        } while (d < end);
      } else if (distance <= pos) {  // the source lies inside the window before d
        copy_back(d, distance, length);
      } else {
        uint32_t src = pos - distance + InflateWindowSize;
        if (InflateWindowSize - src >= length) {
          copy_forward(d, window + src, length);
        } else {  // the source runs into the window end: the rest comes from its start
          uint32_t first = InflateWindowSize - src;
          copy_forward(d, window + src, first);
          copy_forward(d + first, window, length - first);
        }
      }
      pos += length;
    } else {
      z->window_pos = pos;
      InflateResult r = copy_match(z, distance, length);
      pos = z->window_pos;
      if (r) {
        result = r;
        break;
      }
    }
  } while (in <= in_limit && pos <= FastOutputLimit);
#undef SFX_REFILL
#undef SFX_DROP
#undef SFX_BASE_PLUS_EXTRA
#undef SFX_DROP_ENTRY
#undef SFX_COUNT

  z->input.next = in;
  z->window_pos = pos;
  z->bit_buffer = bits;
  z->bit_count = count & CountMask;
  return result;
}

InflateResult decode_symbols(Inflater* z, const DecodeTable* literals, const DecodeTable* distances, uint32_t lw,
                       uint32_t dw) {
  for (;;) {
    InflateResult r = fast_symbols(z, literals, distances, lw, dw);
    if (r != Continue) return r;
    r = careful_symbol(z, literals, distances, lw, dw);
    if (r != Continue) return r;
  }
}

// ---- Blocks -------------------------------------------------------------------------------------

// Stored blocks are rare beside the coded ones, and their bytes go through copy_forward: the rest is
// optimised for size (cold).
__attribute__((cold)) InflateResult copy_stored_block(Inflater* z) {
  drop_bits(z, z->bit_count & 7);
  uint32_t length = get_bits(z, 16);
  uint32_t complement = get_bits(z, 16);
  if (length != (~complement & 0xFFFF)) return InflateBadData;
  uint8_t* window = z->output_window;
  // Whole bytes still in the bit buffer come first.
  while (length && z->bit_count >= 8 && !z->end_of_input) {
    window[z->window_pos++] = static_cast<uint8_t>(z->bit_buffer);
    drop_bits(z, 8);
    --length;
    if (z->window_pos == InflateWindowSize) {
      InflateResult r = flush_window(z);
      if (r) return r;
    }
  }
  if (!length || z->end_of_input) return InflateOk;
  z->bit_buffer = 0;  // bit_count is 0 here; the bytes are now taken from the run directly
  InflateSource& in = z->input;
  while (length) {
    if (in.next == in.end && !next_run(z)) return InflateOk;
    uint32_t n = static_cast<uint32_t>(in.end - in.next);
    if (n > length) n = length;
    if (n > InflateWindowSize - z->window_pos) n = InflateWindowSize - z->window_pos;
    copy_forward(window + z->window_pos, in.next, n);  // the run and the window do not overlap
    in.next += n;
    z->window_pos += n;
    length -= n;
    if (z->window_pos == InflateWindowSize) {
      InflateResult r = flush_window(z);
      if (r) return r;
    }
  }
  return InflateOk;
}

// Once per variant and process: optimised for size (cold).
__attribute__((cold, noinline)) void build_fixed_tables(FixedTables& f, const Variant& v) {
  // The fixed codes are complete and fit their blocks: the builds cannot fail.
  uint32_t lengths[288];
  for (uint32_t i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  uint32_t width = FixedLiteralRootBits;
  build_decode_table(lengths, 288, 257, v.length_base, v.length_extra, &f.literals.header,
                     1u << FixedLiteralRootBits, &width);
  for (uint32_t i = 0; i < 32; ++i) lengths[i] = 5;
  width = FixedDistanceRootBits;
  build_decode_table(lengths, 32, 0, distance_base, v.distance_extra, &f.distances.header,
                     1u << FixedDistanceRootBits, &width);
  f.built = true;
}

InflateResult decode_fixed_block(Inflater* z) {
  FixedTables& f = z->kept_fixed[z->deflate64];
  if (!f.built) build_fixed_tables(f, variants[z->deflate64]);
  return decode_symbols(z, &f.literals.header, &f.distances.header, FixedLiteralRootBits, FixedDistanceRootBits);
}

InflateResult decode_dynamic_block(Inflater* z) {
  const Variant& v = variants[z->deflate64];
  uint32_t nl = 257 + get_bits(z, 5);
  uint32_t nd = 1 + get_bits(z, 5);
  uint32_t nc = 4 + get_bits(z, 4);

  uint32_t lengths[MaxCodeSymbols];
  for (uint32_t i = 0; i < 19; ++i) lengths[i] = 0;
  for (uint32_t i = 0; i < nc && !z->end_of_input; ++i) lengths[code_length_order[i]] = get_bits(z, 3);

  DecodeTable* table = &z->code_lengths.header;
  uint32_t width = CodeLengthRootBits;
  BuildResult built = build_decode_table(lengths, 19, 19, nullptr, nullptr, table, 1u << CodeLengthRootBits, &width);
  if (built != BuildComplete || width == 0) return build_failure(built);

  // The literal/length and distance code lengths, as one run of NL + ND values.
  uint32_t total = nl + nd;
  uint32_t previous = 0;
  uint32_t i = 0;
  const DecodeEntry* entries = table_entries(table);
  while (i < total && !z->end_of_input) {
    DecodeEntry e;
    if (static_cast<uintptr_t>(z->input.end - z->input.next) >= WordBytes) {
      // One word refill brings the code and a repeat's extra bits (7 each at most) without meeting
      // the end of the input; the root holds every code (no links: its width is the longest).
      need_bits(z, 14);
      e = entries[low_bits(z->bit_buffer, width)];
      z->bit_buffer >>= entry_bits(e);
      z->bit_count -= entry_bits(e);
    } else {
      e = decode_careful(z, table, width);
    }
    if (!(e & EntryLiteral)) return InflateBadData;
    uint32_t symbol = entry_value(e);
    uint32_t repeat;
    uint32_t value;
    if (symbol < 16) {
      lengths[i++] = symbol;
      previous = symbol;
      continue;
    } else if (symbol == 16) {
      repeat = 3 + get_bits(z, 2);
      value = previous;
    } else if (symbol == 17) {
      repeat = 3 + get_bits(z, 3);
      value = 0;
      previous = 0;
    } else {
      repeat = 11 + get_bits(z, 7);
      value = 0;
      previous = 0;
    }
    if (i + repeat > total) return InflateBadData;
    while (repeat--) lengths[i++] = value;
  }
  while (i < total) lengths[i++] = 0;

  uint32_t lw = LiteralRootBits;
  built = build_decode_table(lengths, nl, 257, v.length_base, v.length_extra, &z->literals.header,
                             sizeof z->literals.entries / sizeof(DecodeEntry), &lw);
  if (built != BuildComplete || lw == 0) return build_failure(built);
  uint32_t dw = DistanceRootBits;
  built = build_decode_table(lengths + nl, nd, 0, distance_base, v.distance_extra, &z->distances.header,
                             sizeof z->distances.entries / sizeof(DecodeEntry), &dw);
  // An incomplete distance code is accepted; none at all only when no length code is declared.
  if ((built != BuildComplete && built != BuildIncomplete) || (dw == 0 && nl > 257))
    return built == BuildComplete ? InflateBadData : build_failure(built);
  const DecodeTable* dt = dw ? &z->distances.header : &no_distance_code.header;
  return decode_symbols(z, &z->literals.header, dt, lw, dw);
}

// One block: its header, then its data. *last is set from the last-block flag.
InflateResult decode_block(Inflater* z, bool* last) {
  z->end_of_input = false;
  *last = get_bits(z, 1) != 0;
  uint32_t type = get_bits(z, 2);
  if (z->end_of_input) return InflateBadHeader;
  switch (type) {
    case 0:
      return copy_stored_block(z);
    case 1:
      return decode_fixed_block(z);
    case 2:
      return decode_dynamic_block(z);
    default:
      return InflateBadHeader;
  }
}

}  // namespace

InflateResult inflater_run(Inflater* z, bool deflate64) {
  z->window_pos = 0;
  z->bit_buffer = 0;
  z->bit_count = 0;
  z->end_of_input = false;
  z->deflate64 = deflate64;
  z->run_start = z->input.next;
  z->taken_before = 0;
  bool last = false;
  do {
    InflateResult r = decode_block(z, &last);
    if (r) return r;
    // Bytes with at least one bit consumed: whole bytes still in the bit buffer are not counted, so
    // the figure does not depend on how far the fast loop has read ahead.
    uint64_t taken = z->taken_before + static_cast<uint64_t>(z->input.next - z->run_start) - z->bit_count / 8;
    if (z->progress && !z->progress(z->progress_context, taken)) return InflateStopped;
  } while (!last);
  return z->write_output(z->write_context, z->output_window, z->window_pos);
}

void inflater_release(Inflater* z) {
  for (FixedTables& f : z->kept_fixed) f.built = false;
}
