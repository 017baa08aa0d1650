// Hand-made Windows images for the tests of signed modules: the headers that lead to the data
// directory and nothing else, a certificate table appended as a signing tool appends it, and the
// ways a changed file can hide data inside or after that table.
#pragma once

#include <stdint.h>

#include <string>

namespace pe_builder {

inline void put_u16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void put_u32(std::string& s, size_t at, uint32_t v) {
  put_u16(s, at, v & 0xFFFF);
  put_u16(s, at + 2, v >> 16);
}
inline uint32_t get_u32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

constexpr size_t HeaderOffset = 0x80;  // of "PE\0\0"

// File offset of the certificate-table entry (data directory 4) of an image from `image()`.
inline size_t certificate_entry(bool pe32_plus) { return HeaderOffset + 24 + (pe32_plus ? 112 : 96) + 4 * 8; }

// 512 bytes: DOS header, PE signature, COFF header for i386 (or AMD64) with an optional header of
// 16 directories, all empty.
inline std::string image(bool pe32_plus = false) {
  std::string s(512, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  put_u32(s, 0x3C, HeaderOffset);
  s.replace(HeaderOffset, 4, std::string("PE\0\0", 4));
  put_u16(s, HeaderOffset + 4, pe32_plus ? 0x8664 : 0x14C);
  put_u16(s, HeaderOffset + 20, pe32_plus ? 0xF0 : 0xE0);  // optional header size
  size_t optional = HeaderOffset + 24;
  put_u16(s, optional, pe32_plus ? 0x20B : 0x10B);
  put_u32(s, optional + (pe32_plus ? 108 : 92), 16);  // NumberOfRvaAndSizes
  return s;
}

// Appends a certificate table holding `payload` to `file` as a signing tool does: the file is
// padded to 8 bytes, then the WIN_CERTIFICATE header (length, revision 2.0, PKCS#7 type) and the
// payload padded to 8 bytes; the entry gets the table's offset and length.
inline std::string sign(std::string file, const std::string& payload, bool pe32_plus = false) {
  while (file.size() % 8) file += '\0';
  uint32_t offset = static_cast<uint32_t>(file.size());
  std::string table(8, '\0');
  table += payload;
  while (table.size() % 8) table += '\0';
  put_u32(table, 0, static_cast<uint32_t>(table.size()));
  put_u16(table, 4, 0x0200);
  put_u16(table, 6, 0x0002);
  file += table;
  put_u32(file, certificate_entry(pe32_plus), offset);
  put_u32(file, certificate_entry(pe32_plus) + 4, static_cast<uint32_t>(table.size()));
  return file;
}

// Puts `hidden` at the end of the certificate table of a file from `sign()` and enlarges both
// length fields over it, which keeps the signature valid.
inline std::string hide_inside_table(std::string file, const std::string& hidden, bool pe32_plus = false) {
  size_t entry = certificate_entry(pe32_plus);
  uint32_t offset = get_u32(file, entry);
  std::string grown = hidden;
  while (grown.size() % 8) grown += '\0';
  file += grown;
  uint32_t length = static_cast<uint32_t>(file.size() - offset);
  put_u32(file, entry + 4, length);
  put_u32(file, offset, length);
  return file;
}

}  // namespace pe_builder
