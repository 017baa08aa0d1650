// AES with the processor's AES instructions (AES-NI), for the counter mode of aes_ctr.h. Chosen at
// run time: aes_ni_available asks CPUID, and the portable code of aes.h stays the fallback. Builds
// to a stub that is never available on processors other than x86.
#pragma once

#include <stdint.h>

bool aes_ni_available();
// XORs `blocks` 16-byte blocks of `data` with the key stream E(counter), E(counter + 1), ...; each
// counter block is the counter as 8 little-endian bytes followed by 8 zero bytes. `round_keys`
// holds rounds + 1 keys of 16 bytes in the cipher's byte order, with no alignment required.
void aes_ni_ctr_blocks(const uint8_t* round_keys, uint32_t rounds, uint64_t counter, uint8_t* data, uint32_t blocks);
// One block, for checking the instructions against the standard's vectors.
void aes_ni_encrypt_block(const uint8_t* round_keys, uint32_t rounds, const uint8_t* in, uint8_t* out);
