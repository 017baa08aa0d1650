// The ZIP format's constants (PKWARE APPNOTE): record signatures, the sizes of the fixed parts and
// the offsets of the fields the engine and the script reader look at. Header-only and free of the
// engine, so the script reader may include it too. Integers are unsigned little-endian.
#pragma once

#include <stdint.h>

inline uint16_t read_u16le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t read_u32le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t read_u64le(const uint8_t* p) {
  return static_cast<uint64_t>(read_u32le(p)) | static_cast<uint64_t>(read_u32le(p + 4)) << 32;
}

// Signatures as the u32 that their four bytes "PK\x03\x04" etc. read as.
enum : uint32_t {
  LocalHeaderSignature = 0x04034B50,
  CentralHeaderSignature = 0x02014B50,
  EndRecordSignature = 0x06054B50,
  Zip64EndRecordSignature = 0x06064B50,
};

// True when the 4 bytes at `p` are `signature`.
inline bool signature_at(const uint8_t* p, uint32_t signature) { return read_u32le(p) == signature; }

enum : uint32_t {
  SignatureSize = 4,
  EndRecordSize = 22,        // with its signature, before the comment
  Zip64EndRecordRead = 60,   // the 56-byte fixed part and the 4 bytes after it
  Zip64EndRecordLength = 56,
  CentralHeaderFixed = 42,   // after the signature
  LocalHeaderFixed = 26,     // after the signature
};

// End-of-central-directory record, from its signature on.
enum : uint32_t {
  EndThisDisk = 4,                    // u16
  EndDirectoryDisk = 6,               // u16
  EndDiskEntries = 8,                 // u16
  EndTotalEntries = 10,               // u16
  EndDirectorySize = 12,              // u32
  EndDirectoryOffset = 16,            // u32
  EndCommentLength = 20,              // u16; the comment follows the record
};

// Zip64 end-of-central-directory record, from its signature on.
enum : uint32_t {
  Zip64ThisDisk = 16,                 // u32
  Zip64DirectoryDisk = 20,            // u32
  Zip64DiskEntries = 24,              // u64
  Zip64TotalEntries = 32,             // u64
  Zip64DirectorySize = 40,            // u64
  Zip64DirectoryOffset = 48,          // u64
};

// Central directory header, after its signature.
enum : uint32_t {
  CentralMadeByVersion = 0,           // u8, then the host u8
  CentralMadeByHost = 1,
  CentralNeededVersion = 2,           // u8, then the host u8
  CentralNeededHost = 3,
  CentralFlags = 4,                   // u16
  CentralMethod = 6,                  // u16
  CentralModTime = 8,                 // u16
  CentralModDate = 10,                // u16
  CentralCrc = 12,                    // u32
  CentralCompressedSize = 16,         // u32
  CentralUncompressedSize = 20,       // u32
  CentralNameLength = 24,             // u16
  CentralExtraLength = 26,            // u16
  CentralCommentLength = 28,          // u16
  CentralDiskStart = 30,              // u16
  CentralInternalAttributes = 32,     // u16
  CentralExternalAttributes = 34,     // u32
  CentralLocalHeaderOffset = 38,      // u32
};

// Local file header, after its signature.
enum : uint32_t {
  LocalHeaderNeededVersion = 0,       // u8, then the host u8
  LocalHeaderNeededHost = 1,
  LocalHeaderFlags = 2,               // u16
  LocalHeaderMethod = 4,              // u16
  LocalHeaderModTime = 6,             // u16
  LocalHeaderModDate = 8,             // u16
  LocalHeaderCrc = 10,                // u32
  LocalHeaderCompressedSize = 14,     // u32
  LocalHeaderUncompressedSize = 18,   // u32
  LocalHeaderNameLength = 22,         // u16
  LocalHeaderExtraLength = 24,        // u16
};

// A 16- or 32-bit field holding this marker has its value in the Zip64 records.
enum : uint32_t { Marker16 = 0xFFFF, Marker32 = 0xFFFFFFFFu };

// General purpose flags looked at.
enum : uint16_t { GpEncrypted = 0x0001, GpDataDescriptor = 0x0008, GpUtf8 = 0x0800 };

// Extra fields: each is an id (u16), a data size (u16) and the data.
enum : uint16_t { Zip64FieldId = 0x0001, AesFieldId = 0x9901 };
enum : uint32_t { ExtraFieldHeader = 4 };
