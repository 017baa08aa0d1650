/*
 * Checks the conversions from UTF-8 and from the ANSI code page to UTF-16 and back, and the small
 * UTF-16 string helpers. Buffers are filled with a marker value first, so a missing terminator or
 * a write too far shows up. The two conversions differ when space runs out: UTF-8 input is cut to
 * fit, while the ANSI functions report failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/wstr.h"

// The capacity passed in must not exceed the 64 units of the local buffer. The result is read up
// to its first zero unit, so an early U+0000 shortens it.
static std::u16string run_utf8(const char* bytes, uint32_t capacity) {
  wchar16 out[64];
  for (wchar16& u : out) u = 0xAAAA;
  utf8_to_wide(bytes, out, capacity);
  return std::u16string(out);
}

TEST(Utf8ToWide, Table) {
  struct Case {
    const char* what;
    const char* bytes;
    // Counts the terminator: capacity 3 leaves room for two units. A surrogate pair is written
    // whole or not at all, so after "ab" it needs capacity 5, and 4 drops it.
    uint32_t capacity;
    // Pairs are given as numbers: U+1F600 less 0x10000 is 0xF600, which splits into 0xD800 + 0x3D
    // and 0xDC00 + 0x200.
    std::u16string expected;
  } cases[] = {
      {"two-byte", "\xC3\xA9", 8, u"\u00E9"},
      {"three-byte", "\xE2\x82\xAC", 8, u"\u20AC"},
      {"four-byte becomes a surrogate pair", "\xF0\x9F\x98\x80", 8, {0xD83D, 0xDE00}},
      {"largest code point", "\xF4\x8F\xBF\xBF", 8, {0xDBFF, 0xDFFF}},
      {"above U+10FFFF becomes U+FFFD", "a\xF4\x90\x80\x80z", 8, u"a\uFFFDz"},
      {"cut sequence becomes U+FFFD", "ab\xC3" "c", 8, u"ab\uFFFDc"},
      {"stray continuation becomes U+FFFD", "a\x80z", 8, u"a\uFFFDz"},
      {"0xF8 becomes U+FFFD", "a\xF8z", 8, u"a\uFFFDz"},
      {"0xFF becomes U+FFFD", "bad\xFFone", 16, u"bad\uFFFDone"},
      {"cut three-byte sequence is one U+FFFD", "a\xE2\x82z", 8, u"a\uFFFDz"},
      {"terminator inside a sequence ends it", "a\xE2\x82", 8, u"a\uFFFD"},
      {"overlong NUL decodes to U+0000, ending the name", "\xC0\x80z", 8, u""},
      {"overlong slash accepted", "\xC0\xAFz", 8, u"/z"},
      {"encoded surrogate accepted", "\xED\xA0\x80", 8, {0xD800}},
      {"capacity 3 keeps two units", "abcd", 3, u"ab"},
      {"capacity 1 gives an empty string", "abcd", 1, u""},
      {"no room for the pair's second unit", "ab\xF0\x9F\x98\x80", 4, u"ab"},
      {"exactly room for the pair", "ab\xF0\x9F\x98\x80", 5, {'a', 'b', 0xD83D, 0xDE00}},
  };
  for (const Case& c : cases) EXPECT_EQ(run_utf8(c.bytes, c.capacity), c.expected) << c.what;
}

TEST(Utf8ToWide, DestinationAlwaysTerminated) {
  wchar16 out[3] = {0x1111, 0x2222, 0x3333};
  utf8_to_wide("xyz", out, 3);
  EXPECT_EQ(out[0], u'x');
  EXPECT_EQ(out[1], u'y');
  EXPECT_EQ(out[2], 0);
}

// The ANSI code page of the test machine is 1252 (the stand-in's default, and Wine's with LANG unset).
TEST(AnsiWide, RoundTripAndCapacity) {
  wchar16 wide[16];
  ASSERT_TRUE(ansi_to_wide("caf\xE9 \x80", wide, 16));
  EXPECT_EQ(std::u16string(wide), u"caf\u00E9 \u20AC");
  char back[16];
  ASSERT_TRUE(wide_to_ansi(wide, back, 16));
  EXPECT_STREQ(back, "caf\xE9 \x80");
  EXPECT_FALSE(ansi_to_wide("abcdef", wide, 3));  // terminator does not fit
  EXPECT_FALSE(wide_to_ansi(u"abcdef", back, 3));
  // A character outside the code page becomes the default character.
  ASSERT_TRUE(wide_to_ansi(u"a\u4E2Db", back, 16));
  EXPECT_STREQ(back, "a?b");
}

TEST(WideStrings, CopyAndSearch) {
  wchar16 buf[8];
  for (wchar16& u : buf) u = 0x7777;
  EXPECT_EQ(wstr_copy(buf, u"ab"), buf + 2);  // the terminator, as str_copy
  EXPECT_EQ(wstr_length(buf), 2u);
  // Filled again because the first copy left its terminator in buf[2]; the counted copy writes
  // exactly two units and no terminator.
  for (wchar16& u : buf) u = 0x7777;
  EXPECT_EQ(wstr_copy_n(buf, u"abcdef", 2), buf + 2);
  EXPECT_EQ(buf[2], 0x7777);
  const wchar16* s = u"dir\\*.txt";
  EXPECT_EQ(wstr_find_char(s, u'\\'), s + 3);
  EXPECT_EQ(wstr_find_any(s, u"*?"), s + 4);
  EXPECT_EQ(wstr_find_any(u"plain", u"*?"), nullptr);
  EXPECT_TRUE(is_plain_ascii_w(u"plain"));
  EXPECT_FALSE(is_plain_ascii_w(u"caf\u00E9"));
}
