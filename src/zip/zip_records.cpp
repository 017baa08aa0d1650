/*
 * Turns raw ZIP record bytes into the structs of the engine and answers a few questions about a
 * member from its header values. The fixed part is parsed first, leaving all-ones markers in
 * place; the Zip64 functions then replace just the marked values, so they must run on an already
 * parsed record. Extra blocks go through walk_extra, which does the bounds checks for the Zip64
 * and AES parsers. Nothing here reads input or keeps state: callers supply buffers of the full
 * record size.
 */
#include "zip/zip_records.h"

#include "platform/path.h"

void parse_end_record(const uint8_t* p, EndRecord* r) {
  r->this_disk = read_u16le(p + EndThisDisk);
  r->directory_disk = read_u16le(p + EndDirectoryDisk);
  r->disk_entries = read_u16le(p + EndDiskEntries);
  r->total_entries = read_u16le(p + EndTotalEntries);
  r->directory_size = read_u32le(p + EndDirectorySize);
  r->directory_offset = read_u32le(p + EndDirectoryOffset);
  r->comment_length = read_u16le(p + EndCommentLength);
}

// One marker is enough. The comment length is left out because it has no counterpart in the Zip64
// record.
bool end_record_has_markers(const EndRecord* r) {
  return r->this_disk == Marker16 || r->directory_disk == Marker16 || r->disk_entries == Marker16 ||
         r->total_entries == Marker16 || r->directory_size == Marker32 || r->directory_offset == Marker32;
}

// Unmarked values win over the Zip64 ones: with total_entries 0xFFFF and directory_size 5000, only
// the count is taken from `p`. Disk numbers are cut to their low 16 bits.
void merge_zip64_end_record(const uint8_t* p, EndRecord* r) {
  if (r->this_disk == Marker16) r->this_disk = static_cast<uint16_t>(read_u32le(p + Zip64ThisDisk));
  if (r->directory_disk == Marker16) r->directory_disk = static_cast<uint16_t>(read_u32le(p + Zip64DirectoryDisk));
  if (r->disk_entries == Marker16) r->disk_entries = read_u64le(p + Zip64DiskEntries);
  if (r->total_entries == Marker16) r->total_entries = read_u64le(p + Zip64TotalEntries);
  if (r->directory_size == Marker32) r->directory_size = read_u64le(p + Zip64DirectorySize);
  if (r->directory_offset == Marker32) r->directory_offset = read_u64le(p + Zip64DirectoryOffset);
}

// Sizes and header_offset may still hold Marker32 afterwards; parse_zip64_central resolves them
// once the extra field has been read.
void parse_central_header(const uint8_t* p, CentralHeader* h) {
  h->made_by_version = p[CentralMadeByVersion];
  h->made_by_host = p[CentralMadeByHost];
  h->needed_version = p[CentralNeededVersion];
  h->needed_host = p[CentralNeededHost];
  h->flags = read_u16le(p + CentralFlags);
  h->method = read_u16le(p + CentralMethod);
  h->mod_time = read_u16le(p + CentralModTime);
  h->mod_date = read_u16le(p + CentralModDate);
  h->crc = read_u32le(p + CentralCrc);
  h->compressed_size = read_u32le(p + CentralCompressedSize);
  h->uncompressed_size = read_u32le(p + CentralUncompressedSize);
  h->name_length = read_u16le(p + CentralNameLength);
  h->extra_length = read_u16le(p + CentralExtraLength);
  h->comment_length = read_u16le(p + CentralCommentLength);
  h->disk_start = read_u16le(p + CentralDiskStart);
  h->internal_attributes = read_u16le(p + CentralInternalAttributes);
  h->external_attributes = read_u32le(p + CentralExternalAttributes);
  h->header_offset = read_u32le(p + CentralLocalHeaderOffset);
}

void parse_local_header(const uint8_t* p, LocalHeader* h) {
  h->needed_version = p[LocalHeaderNeededVersion];
  h->needed_host = p[LocalHeaderNeededHost];
  h->flags = read_u16le(p + LocalHeaderFlags);
  h->method = read_u16le(p + LocalHeaderMethod);
  h->mod_time = read_u16le(p + LocalHeaderModTime);
  h->mod_date = read_u16le(p + LocalHeaderModDate);
  h->crc = read_u32le(p + LocalHeaderCrc);
  h->compressed_size = read_u32le(p + LocalHeaderCompressedSize);
  h->uncompressed_size = read_u32le(p + LocalHeaderUncompressedSize);
  h->name_length = read_u16le(p + LocalHeaderNameLength);
  h->extra_length = read_u16le(p + LocalHeaderExtraLength);
}

// Calls `visit` for each field of an extra block with its id, data and data size. Stops when fewer
// than 4 bytes remain or a field claims more data than the block has left.
template <typename Visit>
static void walk_extra(const uint8_t* extra, uint32_t length, Visit visit) {
  uint32_t pos = 0;
  // `pos` never passes `length`, so the unsigned difference cannot wrap; the size test below keeps
  // it so. In a 12-byte block a field of 8 data bytes ends exactly at 12, while one claiming 9
  // stops the walk unvisited.
  while (length - pos >= ExtraFieldHeader) {
    uint16_t id = read_u16le(extra + pos);
    uint32_t size = read_u16le(extra + pos + 2);
    if (size > length - pos - ExtraFieldHeader) break;
    visit(id, extra + pos + ExtraFieldHeader, size);
    pos += ExtraFieldHeader + size;
  }
}

void parse_zip64_central(const uint8_t* extra, uint32_t length, CentralHeader* h) {
  if (!extra) return;
  walk_extra(extra, length, [h](uint16_t id, const uint8_t* data, uint32_t size) {
    if (id != Zip64FieldId) return;
    // Offset of the next value within this field. Absent values take no room: if only
    // compressed_size is marked, its value is at offset 0.
    uint32_t at = 0;
    if (h->uncompressed_size == Marker32) {
      if (at + 8 <= size) h->uncompressed_size = read_u64le(data + at);
      // Advances even when the value did not fit, so a later value is not read from this one's
      // place. With both sizes marked and 8 data bytes, the first is replaced and the second keeps
      // its marker.
      at += 8;
    }
    if (h->compressed_size == Marker32) {
      if (at + 8 <= size) h->compressed_size = read_u64le(data + at);
      at += 8;
    }
    if (h->header_offset == Marker32) {
      if (at + 8 <= size) h->header_offset = read_u64le(data + at);
      at += 8;
    }
    // The 32-bit disk number that may follow is not used: `disk` comes from the 16-bit field.
  });
}

// Works like parse_zip64_central on the two sizes alone. The lambda copies the pointers, so its
// writes reach the caller's values.
void parse_zip64_local(const uint8_t* extra, uint32_t length, uint64_t* uncompressed, uint64_t* compressed) {
  if (!extra) return;
  walk_extra(extra, length, [=](uint16_t id, const uint8_t* data, uint32_t size) {
    if (id != Zip64FieldId) return;
    uint32_t at = 0;
    if (*uncompressed == Marker32) {
      if (at + 8 <= size) *uncompressed = read_u64le(data + at);
      at += 8;
    }
    if (*compressed == Marker32) {
      if (at + 8 <= size) *compressed = read_u64le(data + at);
    }
  });
}

// `aes` is cleared before anything else, so it is valid on every return; the other members of
// `info` mean something only when it is true.
bool parse_aes_field(const uint8_t* extra, uint32_t length, uint16_t* method, AesInfo* info) {
  info->aes = false;
  if (*method != 99 || !extra) return false;
  walk_extra(extra, length, [=](uint16_t id, const uint8_t* data, uint32_t size) {
    // Data layout: version at 0, vendor id at 2, strength at 4, real method at 5, hence the
    // minimum of 7 bytes. 0x4541 is "AE" read little-endian.
    if (id != AesFieldId || size < 7 || read_u16le(data + 2) != 0x4541) return;
    info->ae1 = read_u16le(data) == 1;
    if (data[4] <= 3) {
      *method = read_u16le(data + 5);
      info->aes = true;
      info->strength = data[4];
    }
  });
  return info->aes;
}

// False only for hosts 10 and 11 with versions 21 to 27: host 11 with version 25 gives false, with
// version 20 true, and host 0 gives true for any version.
bool name_is_oem(uint32_t host, uint8_t version) {
  return !(version >= 21 && version <= 27 && (host == 10 || host == 11));
}

// Methods 0, 1, 6, 8 and 9 pass. An AES member passes only after parse_aes_field has put its real
// method in place, since 99 is above 9. For needed_host 2, version 42 is still accepted and 43 is
// not.
bool entry_is_refused(uint8_t needed_host, uint8_t needed_version, uint16_t method) {
  if (needed_host == 2 && needed_version > 42) return true;
  return (method >= 2 && method <= 5) || method == 7 || method > 9;
}

// For the four hosts listed, the low byte is used as the attributes. For others the name decides:
// "docs/" gives 0 and "a.txt" gives 0x20, the Windows archive attribute.
uint32_t attributes_for_entry(uint8_t made_by_host, uint32_t external_attributes, const char* name) {
  if (made_by_host == 0 || made_by_host == 6 || made_by_host == 11 || made_by_host == 14)
    return external_attributes & 0xFF;
  const char* last = last_char(name);
  if (*last == '\\' || *last == '/') return 0;
  return 0x20;
}
