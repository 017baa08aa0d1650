// Pieces of the engine that need no archive file: string lists and selection, record parsers,
// the cipher, volume names and the input confinement.
#include <gtest/gtest.h>

#include <string>

#include "codec/zip_crypto.h"
#include "platform/mem.h"
#include "platform/wstr.h"
#include "zip/archive_input.h"
#include "zip/pattern_list.h"
#include "zip/selection.h"
#include "zip/zip_records.h"

TEST(PatternList, CompanionsPairWithTheirStrings) {
  PatternList list = {};
  pattern_add(&list, "a", u"wa");
  pattern_add_name(&list, "b");
  pattern_add(&list, "c", u"wc");
  const char* s;
  const wchar16* w;
  ASSERT_TRUE(pattern_next(&list, &s, &w));
  EXPECT_STREQ(s, "a");
  EXPECT_EQ(std::u16string(w), u"wa");
  ASSERT_TRUE(pattern_next(&list, &s, &w));
  EXPECT_STREQ(s, "b");
  EXPECT_EQ(w, nullptr);
  ASSERT_TRUE(pattern_next(&list, &s, &w));
  EXPECT_STREQ(s, "c");
  EXPECT_EQ(std::u16string(w), u"wc");
  EXPECT_FALSE(pattern_next(&list, &s, &w));
  EXPECT_EQ(s, nullptr);
  // Names only: the wide cursor still keeps step, so the pairs are right after a rewind too.
  pattern_rewind(&list);
  EXPECT_STREQ(pattern_next_name(&list), "a");
  EXPECT_STREQ(pattern_next_name(&list), "b");
  pattern_rewind(&list);
  char buffer[4];
  wchar16 wide[4];
  ASSERT_TRUE(pattern_next_copy(&list, buffer, wide, 4));
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(std::u16string(wide), u"wa");
  ASSERT_TRUE(pattern_next_copy(&list, buffer, wide, 4));
  EXPECT_EQ(wide[0], 0);
  ASSERT_TRUE(pattern_next(&list, &s, &w));
  EXPECT_EQ(std::u16string(w), u"wc");
  EXPECT_EQ(list.string_count, 3u);
  pattern_clear(&list);
  EXPECT_FALSE(pattern_next(&list, &s, nullptr));
}

TEST(PatternList, GrowsOverManyStrings) {
  PatternList list = {};
  for (int i = 0; i < 3000; ++i) pattern_add(&list, std::to_string(i).c_str(), i % 3 ? nullptr : u"w");
  int n = 0;
  const char* s;
  const wchar16* w;
  while (pattern_next(&list, &s, &w)) {
    EXPECT_EQ(std::string(s), std::to_string(n));
    EXPECT_EQ(w != nullptr, n % 3 == 0);
    ++n;
  }
  EXPECT_EQ(n, 3000);
  pattern_clear(&list);
}

TEST(Selection, FirstMatchingMaskNumbersTheMember) {
  selection_init();
  pattern_add_name(selection_lists.include_masks, "*.txt");
  pattern_add_name(selection_lists.include_masks, "*");
  struct Case {
    std::string name;
    uint32_t want;
  } cases[] = {
      {"readme.txt", 1}, {"logo.png", 2}, {"dir\\__KIV_data.bin", 0}, {"dir\\sub\\x.txt", 1},
      {std::string(1023, 'a'), 2}, {std::string(1024, 'a'), 0},
  };
  for (const Case& c : cases) {
    SelectionRecord record = {c.name.c_str(), nullptr};
    EXPECT_EQ(select_member(&record, nullptr, 4), c.want) << c.name.size();
  }
  std::u16string long_wide(1024, u'w');
  SelectionRecord record = {"short", long_wide.c_str()};
  EXPECT_EQ(select_member(&record, nullptr, 4), 0u);
  bool exact = false;
  SelectionRecord plain = {"readme.txt", nullptr};
  select_member(&plain, &exact, 4);
  EXPECT_FALSE(exact);
  pattern_add_name(selection_lists.exclude_masks, "*.png");
  SelectionRecord png = {"logo.png", nullptr};
  EXPECT_EQ(select_member(&png, nullptr, 4), 0u);
  selection_destroy();
}

TEST(Records, Zip64FieldTakesOnlyMarkedValuesInOrder) {
  CentralHeader h = {};
  h.uncompressed_size = 0xFFFFFFFFu;
  h.compressed_size = 1234;
  h.header_offset = 0xFFFFFFFFu;
  // Uncompressed size, then the header offset; an unrelated field first.
  const uint8_t extra[] = {0x0A, 0, 2, 0, 9, 9, 0x01, 0, 16, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
  parse_zip64_central(extra, sizeof extra, &h);
  EXPECT_EQ(h.uncompressed_size, 0x100000000ull);
  EXPECT_EQ(h.compressed_size, 1234u);
  EXPECT_EQ(h.header_offset, 5u);
  // A value that does not lie wholly inside the field is not taken.
  CentralHeader cut = {};
  cut.uncompressed_size = cut.compressed_size = 0xFFFFFFFFu;
  const uint8_t short_extra[] = {0x01, 0, 12, 0, 7, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0};
  parse_zip64_central(short_extra, sizeof short_extra, &cut);
  EXPECT_EQ(cut.uncompressed_size, 7u);
  EXPECT_EQ(cut.compressed_size, 0xFFFFFFFFu);
  // A field claiming more than the block holds ends the walk.
  CentralHeader over = {};
  over.uncompressed_size = 0xFFFFFFFFu;
  const uint8_t bad[] = {0x01, 0, 40, 0, 7, 0, 0, 0, 0, 0, 0, 0};
  parse_zip64_central(bad, sizeof bad, &over);
  EXPECT_EQ(over.uncompressed_size, 0xFFFFFFFFu);
}

TEST(Records, AesFieldReplacesTheMethod) {
  const uint8_t field[] = {0x01, 0x99, 7, 0, 2, 0, 'A', 'E', 3, 8, 0};
  uint16_t method = 99;
  AesInfo info = {};
  EXPECT_TRUE(parse_aes_field(field, sizeof field, &method, &info));
  EXPECT_EQ(method, 8);
  EXPECT_FALSE(info.ae1);
  uint16_t other = 8;
  EXPECT_FALSE(parse_aes_field(field, sizeof field, &other, &info));
  EXPECT_EQ(other, 8);
  const uint8_t strong[] = {0x01, 0x99, 7, 0, 1, 0, 'A', 'E', 4, 8, 0};
  uint16_t m2 = 99;
  EXPECT_FALSE(parse_aes_field(strong, sizeof strong, &m2, &info));
  EXPECT_EQ(m2, 99);
  EXPECT_TRUE(info.ae1);
  EXPECT_TRUE(entry_is_refused(0, 20, 99));
}

TEST(Records, RulesTable) {
  EXPECT_TRUE(name_is_oem(0, 20));
  EXPECT_FALSE(name_is_oem(11, 25));
  EXPECT_TRUE(name_is_oem(11, 28));
  EXPECT_FALSE(name_is_oem(10, 21));
  for (uint16_t m : {0, 1, 6, 8, 9}) EXPECT_FALSE(entry_is_refused(0, 20, m)) << m;
  for (uint16_t m : {2, 3, 4, 5, 7, 10, 12, 14, 98}) EXPECT_TRUE(entry_is_refused(0, 20, m)) << m;
  EXPECT_TRUE(entry_is_refused(2, 43, 8));
  EXPECT_FALSE(entry_is_refused(3, 63, 8));
  EXPECT_EQ(attributes_for_entry(0, 0x1234, "x"), 0x34u);
  EXPECT_EQ(attributes_for_entry(3, 0x81A40000u, "x"), 0x20u);
  EXPECT_EQ(attributes_for_entry(3, 0, "dir\\"), 0u);
}

TEST(Records, EndRecordMarkersTakeTheZip64Values) {
  uint8_t end[22] = {'P', 'K', 5, 6, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  EndRecord r;
  parse_end_record(end, &r);
  EXPECT_TRUE(end_record_has_markers(&r));
  uint8_t z64[60] = {'P', 'K', 6, 6};
  z64[32] = 3;                 // total entries
  z64[24] = 3;                 // entries on this disk
  z64[40] = 99;                // size: not taken, the end record's 10 stands
  z64[48] = 0x10, z64[52] = 1;  // offset 2^32 + 16
  merge_zip64_end_record(z64, &r);
  EXPECT_EQ(r.total_entries, 3u);
  EXPECT_EQ(r.directory_size, 10u);
  EXPECT_EQ(r.directory_offset, 0x100000010ull);
}

TEST(ZipCrypto, HeaderCheckAndRoundTrip) {
  ZipCryptKeys k;
  keys_reset(&k, "");
  EXPECT_EQ(k.key0, 0x12345678u);
  EXPECT_EQ(k.key1, 0x23456789u);
  EXPECT_EQ(k.key2, 0x34567890u);
  ZipCryptKeys enc;
  keys_reset(&enc, "p\xE4ss");
  uint8_t header[12];
  for (int i = 0; i < 11; ++i) header[i] = crypt_encode_byte(&enc, static_cast<uint8_t>(i));
  header[11] = crypt_encode_byte(&enc, 0xAB);
  std::string plain = "the member's data";
  std::string cipher;
  for (char c : plain) cipher += static_cast<char>(crypt_encode_byte(&enc, static_cast<uint8_t>(c)));
  ZipCryptKeys dec;
  EXPECT_FALSE(crypt_header_matches(&dec, header, "pass", 0xAB));
  ASSERT_TRUE(crypt_header_matches(&dec, header, "p\xE4ss", 0xAB));
  crypt_decode_run(&dec, reinterpret_cast<uint8_t*>(&cipher[0]), static_cast<int64_t>(cipher.size()));
  EXPECT_EQ(cipher, plain);
}

TEST(ArchiveInput, VolumeNames) {
  char ext[16];
  struct {
    int32_t k;
    const char* want;
  } cases[] = {{0, "z01"}, {8, "z09"}, {98, "z99"}, {99, "z100"}, {150, "z151"}};
  for (auto& c : cases) {
    volume_extension(c.k, ext);
    EXPECT_STREQ(ext, c.want) << c.k;
  }
}

TEST(ArchiveInput, ConfinementHandsOutOnlyTheMembersBytes) {
  EngineState& e = engine_state;
  mem_set(&e, 0, sizeof e);
  uint8_t buffer[InputBufferAllocation] = {};
  for (int i = 0; i < 8000; ++i) buffer[i] = static_cast<uint8_t>(i);
  ArchiveEntry entry = {};
  e.entry = &entry;
  e.input_buffer = buffer;
  e.read_pos = buffer + 100;
  e.bytes_left = 8000;
  e.member_bytes_left = 100;
  input_limit_to_member();
  EXPECT_EQ(e.bytes_left, 100);
  EXPECT_EQ(e.held_bytes, 7900);
  EXPECT_EQ(e.member_bytes_left, 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(input_get_byte(), (100 + i) & 0xFF);
  EXPECT_EQ(input_get_byte(), -1);
  EXPECT_EQ(e.member_bytes_left, -1);
  input_release_limit();
  // Positioning arithmetic stays consistent: what remains ends where the buffer's data ends.
  EXPECT_EQ(e.read_pos - buffer + e.bytes_left, 8100);
  mem_set(&e, 0, sizeof e);
}
