// The member name rules on their own: stored names (read-time rules applied, so separators are
// already "\") to output, UTF-16 and display names, the rename answer, and the last guard.
#include <gtest/gtest.h>

#include <string>

#include "platform/str.h"
#include "test_support.h"
#include "zip/member_name.h"

namespace {

struct Settled {
  std::string name;
  std::u16string wide;
  std::string display;
  bool folder;
  bool escapes;
};

Settled settle(const char* stored, bool utf8) {
  char walked[MemberNameCapacity];
  str_copy_safe(walked, stored, MemberNameCapacity);
  colons_after_drive(walked);
  char name[MemberNameCapacity];
  wchar16 wide[MemberNameCapacity];
  char display[MemberNameCapacity];
  Settled s;
  s.folder = settle_member_names(walked, utf8, name, wide, display);
  s.name = name;
  s.wide = reinterpret_cast<const char16_t*>(wide);
  s.display = display;
  s.escapes = member_name_escapes(name, wide);
  return s;
}

}  // namespace

TEST(MemberName, StoredNamesTable) {
  struct Case {
    const char* stored;
    bool utf8;
    const char* name;
    std::u16string wide;
    bool folder;
    bool escapes;
  } cases[] = {
      {"..\\..\\evil.txt", false, "evil.txt", u"", false, false},
      {"C:\\x\\y.txt", false, "x\\y.txt", u"", false, false},
      {"\\\\srv\\share\\z.txt", false, "z.txt", u"", false, false},
      {"a:b.txt", false, "b.txt", u"", false, false},  // the colon at index 1 is taken as a drive
      {"dir\\c:d", false, "dir\\c_d", u"", false, false},
      {"dir\\a\\..\\..\\..\\x", false, "x", u"", false, false},
      {"docs\\", false, "docs", u"", true, false},
      {".hidden\\x", false, ".hidden\\x", u"", false, false},
      {"..", false, "", u"", false, false},
      {"\\\\\\", false, "", u"", true, false},
      {"...", false, "...", u"", false, true},  // kept by the rule, refused by the guard
      {"a\\.. \\b", false, "a\\.. \\b", u"", false, true},
      {"a\\ . .", false, "a\\ . .", u"", false, true},
      {"a\\. x", false, "a\\. x", u"", false, false},
      {"dir\\con.txt", false, "dir\\con.txt", u"", false, true},
      {"Com1", false, "Com1", u"", false, true},
      {"lpt9 .log", false, "lpt9 .log", u"", false, true},
      {"com0", false, "com0", u"", false, false},
      {"console", false, "console", u"", false, false},
      {":stream", false, ":stream", u"", false, true},  // a stream of the destination folder
      {"caf\xC3\xA9.txt", true, "caf\xE9.txt", u"caf\u00E9.txt", false, false},
      // Overlong forms of "/" and ":" show up only in the UTF-16 name; its own rule drops them.
      {"..\xC0\xAF..\xC0\xAF" "evil", true, "evil", u"evil", false, false},
      {"C\xC0\xBA\\x", true, "x", u"x", false, false},
      {"d\\e\xC0\xBA" "f", true, "d\\e_f", u"d\\e_f", false, false},
      {"\xE2\x82\xAC\\", true, "\x80", u"\u20AC", true, false},
      // Bad UTF-8 is replaced, not cut: the two names stay apart.
      {"bad\xFFone.txt", true, "bad?one.txt", u"bad\uFFFDone.txt", false, false},
      {"bad\x80two.txt", true, "bad?two.txt", u"bad\uFFFDtwo.txt", false, false},
      // "." names the destination itself: an existing folder with nothing to do.
      {".", false, "", u"", true, false},
      {".\\", false, "", u"", true, false},
      {".", true, "", u"", true, false},
      {"\xC0\xAE", true, "", u"", true, false},  // an overlong "."
      {"a\\.\\b", false, "a\\b", u"", false, false},
      {"a\\.", false, "a", u"", false, false},
      // Devices that Windows also opens: the console buffers and ports with a superscript digit.
      {"CONIN$", false, "CONIN$", u"", false, true},
      {"dir\\conout$.txt", false, "dir\\conout$.txt", u"", false, true},
      {"COM\xB9", false, "COM\xB9", u"", false, true},
      {"lpt\xB3.log", false, "lpt\xB3.log", u"", false, true},
      {"LPT\xC2\xB2", true, "LPT\xB2", u"LPT\u00B2", false, true},
      // Control characters are refused (and never reach the log raw).
      {"evil\nExtracting ok.txt", false, "evil\nExtracting ok.txt", u"", false, true},
      {"tab\there", true, "tab\there", u"tab\there", false, true},
  };
  for (const Case& c : cases) {
    Settled s = settle(c.stored, c.utf8);
    EXPECT_EQ(s.name, c.name) << c.stored;
    EXPECT_EQ(s.wide, c.wide) << c.stored;
    EXPECT_EQ(s.folder, c.folder) << c.stored;
    EXPECT_EQ(s.escapes, c.escapes) << c.stored;
    if (!c.utf8) {
      EXPECT_EQ(s.display, s.name) << c.stored;
    }
  }
}

TEST(MemberName, RenameAnswer) {
  struct Case {
    const char* typed;
    bool usable;
    const char* name;
  } cases[] = {
      {"new/name.txt\n", true, "new\\name.txt"},
      {"..\\..\\x", true, "x"},
      {"C:\\Windows\\x", true, "Windows\\x"},
      {"a\\b:c", true, "a\\b_c"},
      {"\n", false, ""},
      {"\\\\srv\\share\\", false, ""},
  };
  for (const Case& c : cases) {
    char buffer[MemberNameCapacity];
    str_copy_safe(buffer, c.typed, MemberNameCapacity);
    EXPECT_EQ(settle_renamed_name(buffer), c.usable) << c.typed;
    EXPECT_STREQ(buffer, c.name) << c.typed;
  }
}

TEST(MemberName, GuardUnderShiftJis) {
  ScopedShiftJis sjis;
  EXPECT_FALSE(member_name_escapes("\x88\x9F.txt", nullptr));  // a trail byte in the lead range
  EXPECT_FALSE(member_name_escapes("\x95\x5C\\x", nullptr));   // "\\" as a trail byte
  EXPECT_TRUE(member_name_escapes("\x81\x2E.", nullptr));        // no code page has "." as a trail
  EXPECT_TRUE(member_name_escapes("x\\\xF9/con", nullptr));
}

TEST(MemberName, GuardReadsTheWideNameToo) {
  EXPECT_TRUE(member_name_escapes("x", u"..\\x"));
  EXPECT_TRUE(member_name_escapes("x", u"\\x"));
  EXPECT_TRUE(member_name_escapes("x", u"aux.\u00E9"));
  EXPECT_FALSE(member_name_escapes("x", u"\u00E9\\..x"));
  EXPECT_FALSE(member_name_escapes("x", nullptr));
  EXPECT_TRUE(member_name_escapes("\\x", u""));
  EXPECT_TRUE(member_name_escapes("x", u":x"));
}
