// Case mapping through the system. Under Wine these run against the real Win32 functions in code
// pages 1252 / 437, which is the reference the host stand-in must agree with.
#include <gtest/gtest.h>

#include "platform/chars.h"
#include "platform/str.h"

TEST(OemToUpper, Table) {
  struct Case {
    uint8_t in, out;
  } cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {'\\', '\\'},
      {0x81, 0x9A},  // u diaeresis -> U diaeresis (437)
      {0x84, 0x8E},  // a diaeresis
      {0x87, 0x80},  // c cedilla
      {0xA4, 0xA5},  // n tilde
      {0x82, 0x90},  // e acute
      {0x94, 0x99},  // o diaeresis
  };
  for (const Case& c : cases) EXPECT_EQ(oem_toupper(c.in), c.out) << int(c.in);
  EXPECT_EQ(oem_toupper_fixed_i('i'), 'I');
  EXPECT_EQ(oem_toupper_fixed_i('c'), 'C');
}

TEST(AnsiCase, WholeStrings) {
  char s[] = "Setup \xE9t\xE9 \x9A\xFF\xDF";
  EXPECT_EQ(str_upper(s), s);
  EXPECT_STREQ(s, "SETUP \xC9T\xC9 \x8A\x9F\xDF");  // sharp s has no single-byte capital
  str_lower(s);
  EXPECT_STREQ(s, "setup \xE9t\xE9 \x9A\xFF\xDF");
}

TEST(CompareIgnoringCase, AccentedLettersFoldLikeWindows) {
  EXPECT_EQ(str_compare_ci("\xC9T\xC9", "\xE9t\xE9"), 0);
  EXPECT_EQ(str_compare_ci("MixedCase.TXT", "mIXEDcASE.txt"), 0);
  EXPECT_NE(str_compare_ci("e", "\xE9"), 0);  // accents are not ignored
}
