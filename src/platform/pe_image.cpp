#include "platform/pe_image.h"

// Offsets and sizes of the PE/COFF headers that lead to the data directory.
enum : uint32_t {
  DosHeaderSize = 64,
  DosNewHeaderOffset = 0x3C,     // u32: file offset of the "PE\0\0" signature
  PeSignatureSize = 4,
  CoffHeaderSize = 20,           // after the signature
  CoffOptionalHeaderSize = 16,   // u16 inside the COFF header
  Pe32Magic = 0x10B,
  Pe32PlusMagic = 0x20B,
  Pe32DirectoryCount = 92,       // u32 NumberOfRvaAndSizes inside the optional header; PE32
  Pe32PlusDirectoryCount = 108,  // the same for PE32+
  DirectoryEntrySize = 8,        // u32 address (for the certificate table: a file offset), u32 size
  CertificateDirectory = 4,
};

static uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
static uint32_t u32_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

static bool read_inside(ImageRead read, void* context, uint64_t file_size, uint64_t offset, uint8_t* buffer,
                        uint32_t count) {
  return offset <= file_size && count <= file_size - offset && read(context, offset, buffer, count);
}

uint64_t signed_content_length(ImageRead read, void* context, uint64_t file_size) {
  uint8_t dos[DosHeaderSize];
  if (!read_inside(read, context, file_size, 0, dos, DosHeaderSize) || dos[0] != 'M' || dos[1] != 'Z')
    return file_size;
  uint64_t pe = u32_at(dos + DosNewHeaderOffset);
  uint8_t coff[PeSignatureSize + CoffHeaderSize + 2];  // the optional header's magic follows
  if (!read_inside(read, context, file_size, pe, coff, sizeof coff) || coff[0] != 'P' || coff[1] != 'E' ||
      coff[2] != 0 || coff[3] != 0)
    return file_size;
  uint32_t optional_size = u16_at(coff + PeSignatureSize + CoffOptionalHeaderSize);
  uint32_t magic = u16_at(coff + PeSignatureSize + CoffHeaderSize);
  uint32_t count_at;
  if (magic == Pe32Magic) {
    count_at = Pe32DirectoryCount;
  } else if (magic == Pe32PlusMagic) {
    count_at = Pe32PlusDirectoryCount;
  } else {
    return file_size;
  }
  uint32_t entry_at = count_at + 4 + CertificateDirectory * DirectoryEntrySize;
  if (optional_size < entry_at + DirectoryEntrySize) return file_size;
  uint64_t optional = pe + PeSignatureSize + CoffHeaderSize;
  uint8_t count[4];
  uint8_t entry[DirectoryEntrySize];
  if (!read_inside(read, context, file_size, optional + count_at, count, sizeof count) ||
      u32_at(count) <= CertificateDirectory ||
      !read_inside(read, context, file_size, optional + entry_at, entry, sizeof entry))
    return file_size;
  uint32_t table = u32_at(entry);
  uint32_t size = u32_at(entry + 4);
  // An entry that names no table, or one that starts beyond the file, describes no signature that
  // could verify: the file counts as unsigned.
  if (size == 0 || table == 0 || table >= file_size) return file_size;
  return table;
}
