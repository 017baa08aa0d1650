// One selected, supported member as taken from its central header.
#pragma once

#include <stdint.h>

enum : uint32_t {
  EntryEncrypted = 0x1,       // general purpose bit 0
  EntryDataDescriptor = 0x2,  // general purpose bit 3: CRC and sizes come from the central directory
  EntryVolumeLabel = 0x8,
};

struct ArchiveEntry {
  uint64_t header_offset;  // as stored, without archive_prefix
  uint64_t compressed_size;
  uint64_t uncompressed_size;
  uint32_t crc;
  uint32_t host;  // version-made-by host byte, values above 18 stored as 18
  uint32_t disk;  // volume holding the local header
  uint32_t attributes;
  uint32_t flags;
};
