// The translation block: keys, decoding, lookup, the marker scan of a module file, message_text
// through the block, and the size value with its arithmetic.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../platform/file_fixture.h"
#include "platform/message_text.h"
#include "res/message_ids.h"
#include "ui/catalog.h"
#include "ui/dialog_scale.h"

namespace {

// The catalog is one global object, so TearDown frees the block to let the next test start without
// one; WithoutBlockTextsComeBackUnchanged depends on this.
struct CatalogTest : ::testing::Test {
  void TearDown() override { catalog_free(); }
  void set(const std::string& raw) { ASSERT_TRUE(catalog_set_block(raw.data(), static_cast<uint32_t>(raw.size()))); }
  // The result is read as a C string, so it ends at the first NUL that catalog_lookup writes, not
  // at the capacity.
  std::string lookup(const char* text, KeyKind kind = Message, const char* context = nullptr, uint32_t capacity = 512) {
    std::string out(capacity, '\0');
    catalog_lookup(text, &out[0], capacity, kind, context);
    return out.c_str();
  }
};

// Test blocks take their keys from catalog_key itself, so the lookup tests keep working whatever
// the key rule is; only CatalogKey.PublishedExamples pins the key values. The extra byte holds the
// terminator.
std::string key(KeyKind kind, const char* context, const char* text) {
  char k[CatalogKeyLength + 1];
  catalog_key(k, kind, context, text);
  return k;
}

// Kind and context are part of the key along with the text. An empty text has a key of its own:
// under STARTDLG it names the line that SizeValue reads, and as a Message it names the one
// returned for ids without a text.
TEST(CatalogKey, PublishedExamples) {
  struct Case { KeyKind kind; const char* context; const char* text; const char* key; } cases[] = {
      {Message, nullptr, "Extracting %s", "c2f7663d"},
      {DialogText, "STARTDLG", "Install", "077e53df"},
      {DialogText, "STARTDLG", "", "3478d231"},
      {DialogText, "LTR", "LTR", "50a17ae8"},
      {Message, nullptr, "", "1b0ecf0b"},
  };
  for (const Case& c : cases) EXPECT_EQ(key(c.kind, c.context, c.text), c.key) << c.text;
}

TEST_F(CatalogTest, WithoutBlockTextsComeBackUnchanged) {
  EXPECT_EQ(message_catalog.block, nullptr);
  EXPECT_EQ(lookup("Extracting %s"), "Extracting %s");
  EXPECT_STREQ(message_text(MsgExtracting), "Extracting %s");
}

// CR and LF each become one form feed, so a CRLF gives two. An unknown escape such as \x keeps its
// backslash, and so does a lone backslash at the end of the input.
TEST_F(CatalogTest, DecodesLinesAndEscapes) {
  std::string raw = "a\r\nb\\\"q\\\\\\n\\r\\t\\x\\";
  std::string buf = raw + std::string(4, '\0');
  uint32_t n = catalog_decode(&buf[0], static_cast<uint32_t>(raw.size()));
  EXPECT_EQ(std::string(buf.c_str(), n), std::string("a\f\fb\"q\\\n\r\t\\x\\"));
  std::string cut = std::string("ab\0cd", 5);
  // A NUL ends the block early: of these five bytes only "ab" is decoded.
  EXPECT_EQ(catalog_decode(&cut[0], 5), 2u);
}

TEST_F(CatalogTest, LookupRules) {
  std::string extracting = key(Message, nullptr, "Extracting %s");
  std::string close = key(Message, nullptr, "Close");
  std::string install = key(DialogText, "STARTDLG", "Install");
  std::string cancel = key(DialogText, "STARTDLG", "Cancel");
  std::string upper = key(Message, nullptr, "Error");
  // Only the case of the key differs from a valid line, so the failed lookup of "Error" below
  // comes from the case alone.
  for (char& c : upper) c = static_cast<char>(toupper(c));
  set("***messages***\n" + extracting + "=\"Entpacke %s\" trailing words\n" + extracting + "=\"second\"\n" +
      close + "=\"Zeile\\neins\"\n" + install + "=\"Installieren\"\n" + upper + "=\"never\"\n" +
      key(Message, nullptr, "Cancel") + "  =\"bad form\"\n" + cancel + "=\"Abbre\nchen\"\n");
  EXPECT_EQ(lookup("Extracting %s"), "Entpacke %s");          // text after the closing quote ignored; first line wins
  EXPECT_EQ(lookup("Close"), "Zeile\neins");                   // \n in a translation
  EXPECT_EQ(lookup("Install", DialogText, "STARTDLG"), "Installieren");
  EXPECT_EQ(lookup("Install"), "Install");                     // other kind, other key
  EXPECT_EQ(lookup("Install", DialogText, "LICENSEDLG"), "Install");
  EXPECT_EQ(lookup("Error"), "Error");                         // upper-case keys are never found
  EXPECT_EQ(lookup("Cancel"), "Cancel");                       // a line of another form
  EXPECT_EQ(lookup("Cancel", DialogText, "STARTDLG"), "Abbre\f");  // split line: its first part and the separator
  EXPECT_EQ(lookup("Extracting %s", Message, nullptr, 5), "Entp");  // cut to the capacity
  // Source and destination may be the same buffer, although the translation is longer than the
  // text it replaces.
  char same[64] = "Install";
  catalog_lookup(same, same, sizeof same, DialogText, "STARTDLG");
  EXPECT_STREQ(same, "Installieren");
}

TEST_F(CatalogTest, MessageTextTranslatesAndRotatesEightBuffers) {
  set(key(Message, nullptr, "Extracting %s") + "=\"Entpacke %s\"\n" + key(Message, nullptr, "") + "=\"(kein Text)\"");
  EXPECT_STREQ(message_text(MsgExtracting), "Entpacke %s");
  // An id without a string-table text gives the translation of the empty text.
  EXPECT_STREQ(message_text(122), "(kein Text)");
  // A returned pointer stays valid for seven more calls. The two calls above do not matter, since
  // any eight calls in a row use eight different buffers.
  const char* first = message_text(MsgExtracting);
  for (int i = 0; i < 7; ++i) message_text(122);
  EXPECT_STREQ(first, "Entpacke %s");
  message_text(122);  // the ninth call reuses the first one's buffer
  EXPECT_STREQ(first, "(kein Text)");
}

// The value is compared with its case, and the second set() shows that a new block also resets a
// flag left true by the one before.
TEST_F(CatalogTest, DirectionValue) {
  set(key(DialogText, "LTR", "LTR") + "=\"RTL\"");
  EXPECT_TRUE(message_catalog.rtl);
  set(key(DialogText, "LTR", "LTR") + "=\"rtl\"");
  EXPECT_FALSE(message_catalog.rtl);
}

// A value without '*' counts as absent, a missing number before it reads as 0, and each number is
// capped at 1000. A value of 100*100 is valid but reports that no scaling is needed.
TEST_F(CatalogTest, SizeValue) {
  struct Case { const char* value; int32_t w, h; bool scaled; } cases[] = {
      {nullptr, 100, 100, false}, {"100*100", 100, 100, false}, {"50*50", 50, 50, true},
      {"120*110", 120, 110, true}, {"150", 100, 100, false}, {"*80", 0, 80, true},
      {"4294967295*1001", 1000, 1000, true},
  };
  for (const Case& c : cases) {
    set(c.value ? key(DialogText, "STARTDLG", "") + "=\"" + c.value + "\"" : std::string("x"));
    // Starting at -1 proves that both outputs are written even when the function returns false.
    int32_t w = -1, h = -1;
    EXPECT_EQ(catalog_dialog_scale("STARTDLG", &w, &h), c.scaled) << (c.value ? c.value : "none");
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

// Only the client area is scaled; the difference dx or dy is added back unscaled. At 50 percent
// the dialog is 200 - 93 = 107 wide and 150 + 24 = 174 high. The control moves to x = (203 + 46 -
// 100) / 2 = 74 and y = (173 - 50 - 21) / 2 = 51, both truncated.
TEST(DialogScale, HalvesClientAreaAndControls) {
  // A dialog at (100, 50) with a 3-pixel frame and a 20-pixel caption: client 400 x 300.
  DialogFrame f = {{100, 50, 406, 373}, {0, 0, 400, 300}, 3, 50, 50};
  ScaledPlace d = scaled_dialog(f);
  int32_t dx = 406 - 400 - 100 + 1, dy = 373 - 300 - 50 + 1;  // -93 and 24: as the window system reports
  EXPECT_EQ(d.width, 200 + dx);
  EXPECT_EQ(d.height, 150 + dy);
  ScaledPlace c = scaled_control(f, {203, 173, 303, 193});
  EXPECT_EQ(c.x, (203 - dx / 2 - 100) * 50 / 100);
  EXPECT_EQ(c.y, (173 - 50 - (dy - 3)) * 50 / 100);
  EXPECT_EQ(c.width, 50);   // (100 + 1) / 2, truncated
  EXPECT_EQ(c.height, 10);  // (20 + 1) / 2
  f.width_percent = 120;
  f.height_percent = 110;
  // The one is added before scaling: 101 * 120 / 100 = 121, where 100 * 120 / 100 would give 120.
  EXPECT_EQ(scaled_control(f, {203, 173, 303, 193}).width, 121);
  EXPECT_EQ(scaled_dialog(f).height, 330 + dy);
}

// Each write() replaces the same setup.exe. The temporary stream closes at the end of its
// statement, so the bytes are on disk before the path is returned.
struct CatalogFileTest : CatalogTest {
  ScratchFolder folder;
  std::string write(const std::string& bytes) {
    std::ofstream(folder.native_path("setup.exe"), std::ios::binary) << bytes;
    return folder.path("setup.exe");
  }
  std::string block_for_extracting() { return "***messages***\r\n" + key(Message, nullptr, "Extracting %s") + "=\"Entpacke %s\"\r\n"; }
};

// Reads of 8,192 bytes that overlap by 16 advance by 8,176, so the 64th starts at 63 * 8,176 =
// 515,088 and its last 16 bytes start at 523,264. The NUL after the block ends it before the
// archive bytes.
TEST_F(CatalogFileTest, MarkerPositionLimits) {
  std::string block = block_for_extracting();
  for (uint32_t offset : {0u, 1000u, 8176u, 8180u, 523264u}) {
    std::string path = write(std::string(offset, 'M') + block + std::string("\0PK", 3));
    catalog_load(path.c_str(), nullptr);
    EXPECT_STREQ(message_text(MsgExtracting), "Entpacke %s") << offset;
  }
  std::string late = write(std::string(523265, 'M') + block);
  // The block from the last pass of the loop is still loaded here, so the null check also proves
  // that an unsuccessful load drops the old block.
  catalog_load(late.c_str(), nullptr);
  EXPECT_EQ(message_catalog.block, nullptr);
  EXPECT_STREQ(message_text(MsgExtracting), "Extracting %s");
}

TEST_F(CatalogFileTest, OwnSignatureBeforeMarkerHidesIt) {
  std::string path = write(std::string("Kiv!\x1a\x07", 6) + std::string(100, 'x') + block_for_extracting());
  catalog_load(path.c_str(), nullptr);
  EXPECT_EQ(message_catalog.block, nullptr);
  // Here the marker comes first, so the signature behind it no longer matters.
  path = write(std::string(100, 'x') + block_for_extracting() + std::string("Kiv!\x1a\x07", 6) + std::string(100, 'x'));
  catalog_load(path.c_str(), nullptr);
  EXPECT_STREQ(message_text(MsgExtracting), "Entpacke %s");
}

TEST_F(CatalogFileTest, NameResolutionAndMissingFiles) {
  write(std::string(64, 'x') + block_for_extracting());
  std::string module = folder.path("other.exe");
  catalog_load("setup.exe", module.c_str());  // a plain name is taken from the module's folder
  EXPECT_STREQ(message_text(MsgExtracting), "Entpacke %s");
  // This module path has no folder part, so the file in the scratch folder is not reached.
  catalog_load("setup.exe", "no-folder.exe");
  EXPECT_EQ(message_catalog.block, nullptr);
  catalog_load(folder.path("absent.exe").c_str(), nullptr);
  EXPECT_EQ(message_catalog.block, nullptr);
  // The marker's tail alone (as the module's own data holds it) is not a block.
  std::string path = write(std::string(64, 'x') + std::string("\0*messages***\0", 14) + std::string(64, 'x'));
  catalog_load(path.c_str(), nullptr);
  EXPECT_EQ(message_catalog.block, nullptr);
}

}  // namespace
