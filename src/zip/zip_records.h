// The ZIP directory records as the engine reads them, parsed from bytes (layouts in
// zip/zip_format.h); 32-bit sizes and offsets are widened to 64 bits.
#pragma once

#include <stdint.h>

#include "zip/zip_format.h"

// Offsets come from the archive and may be anything: sums and differences of them wrap instead of
// overflowing, and a result that comes out negative is refused by its user.
inline int64_t add_wrapping(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t sub_wrapping(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

struct EndRecord {
  uint16_t this_disk;  // for a split archive: the index of the last volume
  uint16_t directory_disk;
  uint64_t disk_entries;
  uint64_t total_entries;
  uint64_t directory_size;
  uint64_t directory_offset;
  uint16_t comment_length;
};

struct CentralHeader {
  uint8_t made_by_version;
  uint8_t made_by_host;
  uint8_t needed_version;
  uint8_t needed_host;
  uint16_t flags;
  uint16_t method;
  uint16_t mod_time;
  uint16_t mod_date;
  uint32_t crc;
  uint64_t compressed_size;
  uint64_t uncompressed_size;
  uint16_t name_length;
  uint16_t extra_length;
  uint16_t comment_length;
  uint16_t disk_start;
  uint16_t internal_attributes;
  uint32_t external_attributes;
  uint64_t header_offset;
};

struct LocalHeader {
  uint8_t needed_version;
  uint8_t needed_host;
  uint16_t flags;
  uint16_t method;
  uint16_t mod_time;
  uint16_t mod_date;
  uint32_t crc;
  uint64_t compressed_size;
  uint64_t uncompressed_size;
  uint16_t name_length;
  uint16_t extra_length;
};

// 22 bytes from the signature on.
void parse_end_record(const uint8_t* p, EndRecord* record);
bool end_record_has_markers(const EndRecord* record);
// 60 bytes from the Zip64 signature on; replaces the values that hold their all-ones marker.
void merge_zip64_end_record(const uint8_t* p, EndRecord* record);
// The fixed parts after the signature (42 and 26 bytes).
void parse_central_header(const uint8_t* p, CentralHeader* header);
void parse_local_header(const uint8_t* p, LocalHeader* header);

// Zip64 extended information (id 0x0001): each value is present only when the header's field
// holds its marker, in the order uncompressed size, compressed size, header offset, disk; a value
// is taken only when it lies wholly inside the field.
void parse_zip64_central(const uint8_t* extra, uint32_t length, CentralHeader* header);
// Local header: only the two sizes. Returns whether either was replaced.
void parse_zip64_local(const uint8_t* extra, uint32_t length, uint64_t* uncompressed, uint64_t* compressed);

struct AesInfo {
  bool aes;   // an AES field with a known strength was found and the method replaced
  bool ae1;   // vendor version 1 (AE-1: the CRC is kept and checked)
  uint8_t strength;  // 1, 2, 3: AES-128, -192, -256
};
// Only for method 99: a field 0x9901 of at least 7 bytes with vendor id "AE". Returns info->aes.
bool parse_aes_field(const uint8_t* extra, uint32_t length, uint16_t* method, AesInfo* info);

// Whether a name without the UTF-8 flag is converted from the OEM to the ANSI code page.
bool name_is_oem(uint32_t host, uint8_t version);
// Method and version test of a selected member: true when refused.
bool entry_is_refused(uint8_t needed_host, uint8_t needed_version, uint16_t method);
// The attributes applied to an extracted member.
uint32_t attributes_for_entry(uint8_t made_by_host, uint32_t external_attributes, const char* name);
