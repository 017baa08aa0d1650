// AES in counter mode as AES-encrypted ZIP members use it: the counter block is a 64-bit
// little-endian block number followed by 8 zero bytes, and the first block is number 1. Encryption
// and decryption are the same XOR with the key stream; calls may split the data anywhere.
#pragma once

#include <stdint.h>

#include "codec/aes.h"

enum class AesEngine : uint8_t { Portable, Instructions };

struct AesCtr {
  AesKey key;                                           // word schedule for the tables
  uint8_t key_bytes[AesBlockSize * (AesMaxRounds + 1)];  // the same in byte order, for AES-NI
  uint64_t counter;                                     // number of the next key-stream block
  uint8_t stream[AesBlockSize];                         // the key stream of the block in use
  uint32_t used;                                        // its bytes already used; 16: none left
  AesEngine engine;
};

// AES-NI when the processor has it, the tables otherwise.
AesEngine aes_best_engine();
// `key_length` 16, 24 or 32; false for any other length.
bool aes_ctr_init(AesCtr* ctr, const uint8_t* key, uint32_t key_length, AesEngine engine);
void aes_ctr_xor(AesCtr* ctr, uint8_t* data, uint32_t n);
