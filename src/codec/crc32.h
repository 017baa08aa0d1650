// CRC-32 of ZIP (reflected polynomial 0xEDB88320). The register belongs to the caller, who starts it
// at 0xFFFFFFFF and complements the result; crc32_update neither inverts nor complements.
#pragma once

#include <stdint.h>

extern uint32_t crc32_table[256];  // entry 1 is 0 until the table is built

void crc32_build_table();
uint32_t crc32_update(uint32_t crc, const uint8_t* data, uint32_t length);

inline uint32_t crc32_byte_step(uint32_t crc, uint8_t b) { return crc32_table[(crc ^ b) & 0xFF] ^ (crc >> 8); }
