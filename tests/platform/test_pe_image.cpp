/*
 * Checks how much of a file counts as signed content: up to the certificate table of a signed
 * executable, or the whole length for other input. The test files are built in memory by
 * pe_builder and then patched or cut, and the function under test sees them only through the
 * read_string callback. That callback also fails the test when a read goes outside the file, so
 * damaged headers test the bounds as well as the result.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "pe_builder.h"
#include "platform/pe_image.h"

namespace {

// EXPECT_LE records the failure but does not stop, so the second check is needed to keep memcpy
// inside the string.
bool read_string(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
  const std::string& s = *static_cast<const std::string*>(context);
  EXPECT_LE(offset + count, s.size()) << "a read outside the file";
  if (offset + count > s.size()) return false;
  memcpy(buffer, s.data() + offset, count);
  return true;
}

uint64_t signed_length(const std::string& file) {
  return signed_content_length(read_string, const_cast<std::string*>(&file), file.size());
}

// Takes the string by value, so a case patches its own copy and signed_file stays intact for the
// next one.
std::string with_u32(std::string s, size_t at, uint32_t v) {
  pe_builder::put_u32(s, at, v);
  return s;
}
std::string with_u16(std::string s, size_t at, uint32_t v) {
  pe_builder::put_u16(s, at, v);
  return s;
}

}  // namespace

TEST(SignedContentLength, EndsAtTheCertificateTable) {
  using namespace pe_builder;
  std::string body = image() + std::string(1000, 'z');
  std::string signed_file = sign(body, "certificate");
  uint64_t table = get_u32(signed_file, certificate_entry(false));
  EXPECT_EQ(table, 1512u);
  EXPECT_EQ(signed_length(signed_file), table);
  EXPECT_EQ(signed_length(hide_inside_table(signed_file, "hidden")), table);
  // Bytes hidden in the table or added after it do not move the end of the signed content.
  EXPECT_EQ(signed_length(signed_file + "after the table"), table);
  std::string plus = sign(image(true) + "zz", "certificate", true);
  EXPECT_EQ(signed_length(plus), 520u);
}

TEST(SignedContentLength, AnyOtherFileIsReadWhole) {
  using namespace pe_builder;
  std::string unsigned_image = image() + "data";
  std::string signed_file = sign(unsigned_image, "certificate");
  size_t entry = certificate_entry(false);
  // The optional header follows the 4-byte signature and the 20-byte file header.
  size_t optional = HeaderOffset + 24;
  // The certificate entry is the fifth data directory, its offset first and its size 4 bytes
  // later. A 32-bit optional header has 96 bytes before the directories, so a size of 96 + 4 * 8
  // ends just before that entry; a directory count of 4, stored at offset 92, excludes it too.
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"a ZIP", std::string("PK\x03\x04", 4) + std::string(600, 'x')},
      {"shorter than a DOS header", "MZ"},
      {"no certificate entry", unsigned_image},
      {"entry of size 0", with_u32(signed_file, entry + 4, 0)},
      {"table at offset 0", with_u32(signed_file, entry, 0)},
      {"table beyond the file", with_u32(signed_file, entry, 0x7FFFFFF0)},
      {"an NE signature", with_u32(signed_file, HeaderOffset, 0x454E)},
      {"PE header beyond the file", with_u32(signed_file, 0x3C, 0xFFFFFFF0)},
      {"PE header cut short", signed_file.substr(0, HeaderOffset + 20)},
      {"unknown optional header", with_u16(signed_file, optional, 0x107)},
      {"optional header without the entry", with_u16(signed_file, HeaderOffset + 20, 96 + 4 * 8)},
      {"four directories only", with_u32(signed_file, optional + 92, 4)},
      {"cut before the entry", signed_file.substr(0, entry + 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(signed_length(c.file), c.file.size()) << c.what;
}
