/*
 * Checks the memory and string helpers on small literals, comparing both the text produced and the
 * value returned, because callers go on working from that value. Buffers are filled with 'x'
 * before a copy, so a byte written too far, or a missing terminator, shows up in the next
 * comparison. Results that depend on many small inputs are listed in tables, and a loop prints the
 * inputs of a case that fails. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "platform/mem.h"
#include "platform/str.h"

TEST(Mem, MoveHandlesOverlapBothWays) {
  char right[] = "abcdef";
  mem_move(right + 1, right, 5);  // destination above the source: copied from the end
  EXPECT_STREQ(right, "aabcde");
  char left[] = "abcdef";
  // Destination below the source, so the copy has to run from the front; from the end it would
  // smear the last 'f' over the whole text. Index 5 is not written, which is why the old 'f'
  // follows the moved "bcdef".
  mem_move(left, left + 1, 5);
  EXPECT_STREQ(left, "bcdeff");
}

TEST(Mem, AllocReallocFree) {
  char* p = static_cast<char*>(mem_realloc(nullptr, 4));  // null block: a fresh allocation
  ASSERT_NE(p, nullptr);
  // Four bytes take the terminator along and fill the block exactly; growing it must then carry
  // them over.
  mem_copy(p, "abc", 4);
  p = static_cast<char*>(mem_realloc(p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "abc");
  mem_free(p);
  mem_free(nullptr);
}

TEST(Str, CopyFunctionsReturnThePointersCallersChainOn) {
  char buf[16];
  memset(buf, 'x', sizeof buf);
  char* end = str_copy(buf, "abc");
  EXPECT_EQ(end, buf + 3);
  EXPECT_EQ(*end, 0);
  // The first copy returned the address of its terminator, so this one overwrites it and the two
  // texts join without a search for the end.
  str_copy(end, "de");
  EXPECT_STREQ(buf, "abcde");

  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(str_copy_n(buf, "ab", 5), buf + 3);  // terminator copied and counted
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(buf[3], 'x');
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(str_copy_n(buf, "abcdef", 3), buf + 3);  // n runs out first: no terminator
  EXPECT_EQ(memcmp(buf, "abcx", 4), 0);

  memset(buf, 'x', sizeof buf);
  // A capacity of 1 has room for the terminator alone.
  EXPECT_EQ(str_copy_safe(buf, "abcdef", 1), buf);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 'x');
  str_copy_safe(buf, "abcdef", 4);
  EXPECT_STREQ(buf, "abc");
  buf[0] = 'q';
  // With capacity 0 not even a terminator may be written, so the 'q' must survive.
  str_copy_safe(buf, "abc", 0);
  EXPECT_EQ(buf[0], 'q');

  str_copy(buf, "ab");
  EXPECT_EQ(str_append(buf, "cd"), buf);
  EXPECT_STREQ(buf, "abcd");
}

TEST(Str, Searches) {
  const char* s = "a\\b\\c";
  EXPECT_EQ(str_find_char(s, '\\'), s + 1);
  EXPECT_EQ(str_find_last_char(s, '\\'), s + 3);
  EXPECT_EQ(str_find_char(s, 0), nullptr);  // the terminator is never found
  EXPECT_EQ(str_find_last_char("", 'a'), nullptr);
  const char* mask = "name.t?t";
  EXPECT_EQ(str_find_any(mask, "*?"), mask + 6);
  EXPECT_EQ(str_find_any("plain", "*?"), nullptr);
}

TEST(Str, EqualityResults) {
  // 0 means equal and -1 different, with no order implied. The limited form stops at n or at the
  // terminator: "abc" and "abd" agree for n = 2, "ab" equals itself for n = 10, and n = 0 makes
  // even "abc" and "ABC" equal.
  struct Case {
    const char *a, *b;
    uint32_t n;
    int equal, equal_n;
  } cases[] = {
      {"abc", "abc", 3, 0, 0},  {"abc", "abd", 2, -1, 0}, {"abc", "ab", 3, -1, -1},
      {"ab", "ab", 10, 0, 0},   {"abc", "ABC", 0, -1, 0}, {"", "", 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(str_equal(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(str_equal_n(c.a, c.b, c.n), c.equal_n) << c.a << " " << c.b << " " << c.n;
  }
}

TEST(Str, CompareIgnoringCase) {
  struct Case {
    const char *a, *b;
    int whole;
  } cases[] = {
      {"abc", "ABC", 0}, {"abc", "abd", -1}, {"abd", "ABC", 1}, {"Setup.EXE", "setup.exe", 0},
      {"ab", "abc", -1}, {"", "", 0},         {"z1", "Z2", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(str_compare_ci(c.a, c.b), c.whole) << c.a << " " << c.b;
  EXPECT_EQ(str_compare_ci_n("setup.exe", "SETUP", 5), 0);
  EXPECT_EQ(str_compare_ci_n("set", "SETUP", 5), -1);  // shorter than n: unequal
  EXPECT_EQ(str_compare_ci_n("__KIV_temp", "__kiv_", 6), 0);
}

TEST(Str, NumbersAndFormatting) {
  // Conversion stops at the first character that is not a digit, and neither a sign nor a leading
  // space is skipped. Values wrap at 32 bits: 4294967296 is 2^32 and gives 0.
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {{"12ab", 12}, {"-5", 0}, {"", 0}, {" 7", 0}, {"4294967295", 4294967295u}, {"4294967296", 0}};
  for (const Case& c : cases) EXPECT_EQ(str_to_uint(c.text), c.value) << c.text;

  // UINT64_MAX has 20 digits, and the terminator makes 21; the returned count leaves the
  // terminator out.
  char digits[21];
  EXPECT_EQ(u64_to_decimal(0, digits), 1u);
  EXPECT_STREQ(digits, "0");
  EXPECT_EQ(u64_to_decimal(UINT64_MAX, digits), 20u);
  EXPECT_STREQ(digits, "18446744073709551615");
  EXPECT_EQ(u64_to_decimal(1000, digits), 4u);
  EXPECT_STREQ(digits, "1000");

  char out[FormatLimit + 64];
  EXPECT_EQ(str_format(out, "%s.%d.tmp", "file", 3), 10);
  EXPECT_STREQ(out, "file.3.tmp");
  str_format(out, "%c:\\", 'C');
  EXPECT_STREQ(out, "C:\\");
  str_format(out, "%08x", 0x1b0ecf0bu);
  EXPECT_STREQ(out, "1b0ecf0b");
  str_format(out, "z%02d|z%03d|%u", 1, 2, 4000000000u);
  EXPECT_STREQ(out, "z01|z002|4000000000");
  char longer[1500];
  memset(longer, 'a', sizeof longer - 1);
  longer[sizeof longer - 1] = 0;
  EXPECT_LE(str_format(out, "%s", longer), 1023);  // the formatter's limit includes the terminator
}

TEST(Str, PlainAsciiAndEmpty) {
  EXPECT_TRUE(is_plain_ascii(""));
  EXPECT_TRUE(is_plain_ascii("Hello \x7F"));
  EXPECT_FALSE(is_plain_ascii("a\tb"));
  EXPECT_FALSE(is_plain_ascii("caf\xE9"));
  EXPECT_STREQ(str_or_empty(nullptr), "");
  // 0x660 is a digit in Unicode (Arabic-Indic zero) but must not count as one here.
  EXPECT_TRUE(is_digit('0') && is_digit('9') && !is_digit('a') && !is_digit(0x660));
}
