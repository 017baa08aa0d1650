// Where the module's loader finds a translation block, by its scan rules, and the block that
// sfxtool build makes of a translation file.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "translation_block.h"

namespace {

const char Marker[] = "***messages***";

std::vector<uint8_t> file_with(size_t size, size_t marker_at, const char* text = Marker) {
  std::vector<uint8_t> data(size, 'x');
  memcpy(&data[marker_at], text, strlen(text));
  return data;
}

TEST(TranslationBlock, FoundUpToTheLastOffsetTheScanTests) {
  struct Case {
    size_t at;
    int64_t found;
  };
  // The scan reads 8,192 bytes at a time, each read starting 16 bytes before the previous one
  // ended, 64 reads at most: 8,176 is the first offset of the second read, 8,180 straddles the
  // first read's end, 523,264 is the last offset tested.
  const Case cases[] = {{0, 0}, {8175, 8175}, {8176, 8176}, {8180, 8180}, {100000, 100000},
                        {523264, 523264}, {523265, -1}, {530000, -1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> data = file_with(540000, c.at);
    EXPECT_EQ(find_translation_block(data.data(), data.size()), c.found) << "marker at " << c.at;
  }
}

TEST(TranslationBlock, NearTheEndOfTheFile) {
  // The last read must bring 16 bytes; the marker needs its 13 inside them.
  std::vector<uint8_t> data = file_with(8176 + 16, 8176);
  EXPECT_EQ(find_translation_block(data.data(), data.size()), 8176);
  data = file_with(8176 + 15, 8176);
  EXPECT_EQ(find_translation_block(data.data(), data.size()), -1);
  data = file_with(30, 0);
  EXPECT_EQ(find_translation_block(data.data(), 15), -1);
}

TEST(TranslationBlock, OwnArchiveSignatureBeforeTheMarkerHidesIt) {
  const char own[] = "Kiv!\x1A\x07";
  std::vector<uint8_t> data = file_with(20000, 9000);
  memcpy(&data[500], own, 6);
  EXPECT_EQ(find_translation_block(data.data(), data.size()), -1);
  data = file_with(20000, 9000);
  memcpy(&data[12000], own, 6);
  EXPECT_EQ(find_translation_block(data.data(), data.size()), 9000);
}

TEST(TranslationBlock, TheFirstMarkerWins) {
  std::vector<uint8_t> data = file_with(20000, 9000);
  memcpy(&data[300], "***messages**", 13);  // the marker is 13 bytes: a header line's start
  EXPECT_EQ(find_translation_block(data.data(), data.size()), 300);
}

TEST(TranslationBlock, MadeFromATranslationFile) {
  std::vector<uint8_t> block;
  std::vector<ScriptIssue> warnings;
  std::string error;
  ASSERT_TRUE(make_translation_block("c2f7663d=\"Entpacke %s\"\r\n\r\nkey=\"x\"\n1B0ECF0B=\"y\"", &block, &warnings,
                                     &error));
  std::string text(block.begin(), block.end());
  EXPECT_EQ(text, std::string("***messages***\r\nc2f7663d=\"Entpacke %s\"\r\n\r\nkey=\"x\"\n1B0ECF0B=\"y\"") + '\0');
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].line, 3u);
  EXPECT_EQ(warnings[1].line, 4u);  // upper-case keys are never found
  EXPECT_EQ(find_translation_block(block.data(), block.size()), 0);

  // A file that starts with the marker line keeps it as its own.
  ASSERT_TRUE(make_translation_block("***messages***\nc2f7663d=\"E\"\n", &block, &warnings, &error));
  EXPECT_EQ(std::string(block.begin(), block.end()), std::string("***messages***\nc2f7663d=\"E\"\n") + '\0');
}

TEST(TranslationBlock, RefusedWhenTheLoaderCouldNotReadItWhole) {
  std::vector<uint8_t> block;
  std::vector<ScriptIssue> warnings;
  std::string error;
  EXPECT_FALSE(make_translation_block(std::string("a\0b", 3), &block, &warnings, &error));
  std::string header = "***messages***\r\n";
  std::string fits(TranslationBlockLimit - 1 - header.size(), 'a');
  EXPECT_TRUE(make_translation_block(fits, &block, &warnings, &error));
  EXPECT_EQ(block.size(), static_cast<size_t>(TranslationBlockLimit));
  EXPECT_FALSE(make_translation_block(fits + "a", &block, &warnings, &error));
}

}  // namespace
