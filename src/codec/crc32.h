// CRC-32 of ZIP (reflected polynomial 0xEDB88320). The register belongs to the caller, who starts it
// at 0xFFFFFFFF and complements the result; crc32_update neither inverts nor complements.
//
// Two ways through long data, chosen by crc32_build_table: carry-less multiplication folding
// (PCLMULQDQ, 64 bytes a step) where the processor has it, else slicing-by-8 (eight tables, 8 bytes
// a step). Both give the register the single-byte step gives.
#pragma once

#include <stdint.h>

extern uint32_t crc32_table[256];  // entry 1 is 0 until the tables are built

enum Crc32Path : uint8_t {
  Crc32Slicing = 1,  // slicing-by-8 over the tables
  Crc32Folding = 2,  // PCLMULQDQ folding, with slicing for the head and tail
};

// Builds the tables (into zero-initialised memory, so the file does not carry them) and picks the
// fastest path the processor has.
void crc32_build_table();
uint32_t crc32_update(uint32_t crc, const uint8_t* data, uint32_t length);

// The path in use (after building the tables), and a switch for tests and benchmarks: false, and no
// change, when the processor lacks what the path needs.
Crc32Path crc32_path();
bool crc32_use_path(Crc32Path path);

inline uint32_t crc32_byte_step(uint32_t crc, uint8_t b) { return crc32_table[(crc ^ b) & 0xFF] ^ (crc >> 8); }
