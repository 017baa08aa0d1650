/*
 * Checks that string walks step over two-byte characters whole, so a trail byte equal to a
 * backslash is not taken for one. The walks consult a global lead-byte table, which the tests
 * switch to Shift-JIS for a scope or change by hand and then restore.
 */
#include <gtest/gtest.h>

#include "platform/dbcs.h"
#include "platform/path.h"
#include "test_support.h"

// "\x83\x5C" is one Shift-JIS character (katakana SO) whose trail byte is the value of "\".
TEST(Dbcs, TrailByte5CIsNotASeparator) {
  ScopedShiftJis sjis;
  const char* name = "dir\\\x83\x5C";
  EXPECT_EQ(dbcs_find_last_char(name, '\\'), name + 3);
  const char* s = "\x83\x5C" "a\\b";
  EXPECT_EQ(dbcs_find_char(s, '\\'), s + 3);
  EXPECT_EQ(dbcs_find_last_char("\x83\x5C", '\\'), nullptr);
  const char* p = "a\\\x83\x5C" "x";
  // A plain byte scan would stop at the trail byte and return p + 4.
  EXPECT_EQ(point_to_name(p), p + 2);
  EXPECT_EQ(dbcs_next_char(p + 2), p + 4);
}

TEST(Dbcs, LeadByteBeforeTerminatorEndsTheWalk) {
  ScopedShiftJis sjis;
  const char cut[] = {'a', '\x83', 0, '\\', 0};  // the byte after the terminator must never be read
  EXPECT_EQ(dbcs_find_char(cut, '\\'), nullptr);
  EXPECT_EQ(dbcs_find_last_char(cut, '\\'), nullptr);
  // A lead byte with nothing after it counts as one byte, so the walk lands on the terminator
  // instead of jumping over it.
  EXPECT_EQ(dbcs_next_char(cut + 1), cut + 2);
}

TEST(Dbcs, SingleByteCodePageIsPlainByteScan) {
  DbcsTable saved = dbcs_table;
  // Clearing this flag is enough to turn off two-byte steps; the lead table is not touched.
  dbcs_table.multi_byte = 0;
  const char* name = "dir\\\x83\x5C";
  EXPECT_EQ(dbcs_find_last_char(name, '\\'), name + 5);
  EXPECT_EQ(dbcs_next_char(name + 4), name + 5);
  dbcs_table = saved;
}

#ifdef SFX_HOST
TEST(Dbcs, FillFollowsTheCodePage) {
  {
    ScopedShiftJis sjis;
    EXPECT_EQ(dbcs_table.multi_byte, 1);
    EXPECT_EQ(dbcs_table.lead[0x81], 1);
    EXPECT_EQ(dbcs_table.lead[0x9F], 1);
    EXPECT_EQ(dbcs_table.lead[0xA0], 0);  // half-width katakana are single bytes
    EXPECT_EQ(dbcs_table.lead[0xE0], 1);
    EXPECT_EQ(dbcs_table.lead['\\'], 0);
  }
  // The scope has ended, so filling again must also clear the lead bytes set for Shift-JIS.
  dbcs_table_fill();
  EXPECT_EQ(dbcs_table.multi_byte, 0);
  EXPECT_EQ(dbcs_table.lead[0x81], 0);
}
#endif
