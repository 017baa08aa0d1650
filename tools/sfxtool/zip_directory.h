// Reading the central directory of a ZIP archive or of an installer (module, optional translation
// block, ZIP): for listing members, for counting them and for taking an archive's members over
// into a new installer unchanged. The end record is found as the engine finds it: the last one in
// the final 66,000 bytes; stored offsets may count from the file's start or from the ZIP's.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Where the bytes come from: a file, or memory in the fuzz target.
struct ByteSource {
  void* context;
  uint64_t size;
  // Exactly `count` bytes at `position`; false otherwise.
  bool (*read_at)(void* context, uint64_t position, void* buffer, uint32_t count);
};

struct ZipMember {
  std::string name;  // as stored: bytes, "/" separators
  uint8_t made_by_version;
  uint8_t made_by_host;
  uint16_t flags;  // general purpose bits (0 encrypted, 3 data descriptor, 11 UTF-8 name)
  uint16_t method;
  uint32_t dos_time;  // date in the high 16 bits
  uint32_t crc;
  uint64_t compressed_size;
  uint64_t uncompressed_size;
  uint32_t external_attributes;
  uint64_t local_position;  // file position of the local header (stored offset + prefix)
  // The central header as stored, and where its local-header offset lives in it: at 42 as a
  // 32-bit field, or (when that holds 0xFFFFFFFF) as a 64-bit value in its Zip64 field.
  std::vector<uint8_t> central;
  uint32_t offset_field;
  bool offset_is_64;
};

struct ZipDirectory {
  std::vector<ZipMember> members;  // in central-directory order
  uint64_t directory_position;     // file position of the first central header
  uint64_t directory_size;
  int64_t prefix;                  // bytes in front of what the stored offsets count from
  std::string comment;             // the archive comment (an installer's script)
};

// Reads the directory; false with `error` set (an English sentence without a final stop) when
// there is none or it cannot be taken as it stands (split archives, offsets outside the file).
bool read_zip_directory(const ByteSource& source, ZipDirectory* out, std::string* error);

// The attributes the engine gives an extracted member (low byte of the external attributes for
// archives made on FAT, NTFS, VFAT or OS/2 hosts; for others 0x20, and 0 for names ending in "/").
uint32_t member_attributes(const ZipMember& member);
