#include "codec/crc32.h"

uint32_t crc32_table[256];

void crc32_build_table() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    crc32_table[i] = c;
  }
}

static inline uint32_t load_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

static inline uint32_t four_steps(uint32_t crc) {
  crc = crc32_table[crc & 0xFF] ^ (crc >> 8);
  crc = crc32_table[crc & 0xFF] ^ (crc >> 8);
  crc = crc32_table[crc & 0xFF] ^ (crc >> 8);
  return crc32_table[crc & 0xFF] ^ (crc >> 8);
}

// Head bytes up to 8-byte alignment, then 8 bytes a pass as two aligned 32-bit words each XORed into
// the register and followed by four table steps (equal to four single-byte steps), then the tail.
uint32_t crc32_update(uint32_t crc, const uint8_t* data, uint32_t length) {
  if (crc32_table[1] == 0) crc32_build_table();
  while (length && (reinterpret_cast<uintptr_t>(data) & 7)) {
    crc = crc32_byte_step(crc, *data++);
    --length;
  }
  while (length >= 8) {
    crc = four_steps(crc ^ load_le32(data));
    crc = four_steps(crc ^ load_le32(data + 4));
    data += 8;
    length -= 8;
  }
  while (length--) crc = crc32_byte_step(crc, *data++);
  return crc;
}
