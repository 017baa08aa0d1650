#include "codec/aes_ctr.h"

#include "codec/aes_ni.h"
#include "platform/mem.h"

AesEngine aes_best_engine() { return aes_ni_available() ? AesEngine::Instructions : AesEngine::Portable; }

bool aes_ctr_init(AesCtr* ctr, const uint8_t* key, uint32_t key_length, AesEngine engine) {
  if (!aes_set_key(&ctr->key, key, key_length)) return false;
  for (uint32_t i = 0; i < 4 * (ctr->key.rounds + 1); ++i) {
    uint32_t w = ctr->key.words[i];
    for (int b = 0; b < 4; ++b) ctr->key_bytes[4 * i + b] = static_cast<uint8_t>(w >> (24 - 8 * b));
  }
  ctr->counter = 1;
  ctr->used = AesBlockSize;
  ctr->engine = engine;
  return true;
}

// XORs whole blocks with the key stream from ctr->counter on and advances the counter.
static void xor_blocks(AesCtr* ctr, uint8_t* data, uint32_t blocks) {
  if (ctr->engine == AesEngine::Instructions) {
    aes_ni_ctr_blocks(ctr->key_bytes, ctr->key.rounds, ctr->counter, data, blocks);
    ctr->counter += blocks;
    return;
  }
  while (blocks) {
    // Runs of blocks whose counters differ in the low byte alone (the 2^32 carry into the high
    // word starts a run like any other); the counter's little-endian bytes, read as the cipher's
    // big-endian words.
    uint64_t c = ctr->counter;
    uint32_t run = 256 - static_cast<uint32_t>(c & 0xFF);
    if (run > blocks) run = blocks;
    aes_xor_counter_run(&ctr->key, __builtin_bswap32(static_cast<uint32_t>(c)),
                        __builtin_bswap32(static_cast<uint32_t>(c >> 32)), data, run);
    ctr->counter += run;
    data += run * AesBlockSize;
    blocks -= run;
  }
}

void aes_ctr_xor(AesCtr* ctr, uint8_t* data, uint32_t n) {
  while (n && ctr->used < AesBlockSize) {
    *data++ ^= ctr->stream[ctr->used++];
    --n;
  }
  uint32_t whole = n / AesBlockSize;
  if (whole) {
    xor_blocks(ctr, data, whole);
    data += whole * AesBlockSize;
    n -= whole * AesBlockSize;
  }
  if (n) {
    // The key stream of a zero block is the block itself; its unused tail serves the next call.
    mem_set(ctr->stream, 0, AesBlockSize);
    xor_blocks(ctr, ctr->stream, 1);
    for (uint32_t i = 0; i < n; ++i) data[i] ^= ctr->stream[i];
    ctr->used = n;
  }
}
