/*
 * Checks the conversions between a calendar value, the packed 32-bit DOS form and the 64-bit
 * FILETIME count of 100-nanosecond units. One helper fills the fields directly and the other packs
 * the same six numbers by itself, so to_dos is compared with a second calculation. Calendar values
 * are in local time while FILETIME is UTC, so the round trip looks at fields that a zone offset
 * leaves alone. Refused inputs are covered too, along with what they leave in the output.
 */
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "platform/calendar_time.h"
#include "platform/sys.h"

static CalendarTime make_time(uint32_t y, uint32_t mo, uint32_t d, uint32_t h, uint32_t mi, uint32_t s) {
  CalendarTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s, t.remainder = 0;
  return t;
}

// Packs 7 bits of year counted from 1980, 4 of month, 5 of day, 5 of hour, 6 of minute and 5 of
// halved seconds, so 34 seconds is stored as 17.
static uint32_t dos_value(uint32_t y, uint32_t mo, uint32_t d, uint32_t h, uint32_t mi, uint32_t s) {
  return ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | (s / 2);
}

TEST(CalendarTime, FromDosAndBackAreExact) {
  uint32_t v = dos_value(2009, 1, 14, 13, 34, 34);
  CalendarTime t;
  // A non-zero remainder beforehand shows that from_dos clears it.
  t.remainder = 77;
  t.from_dos(v);
  EXPECT_EQ(2009u, t.year);
  EXPECT_EQ(1u, t.month);
  EXPECT_EQ(14u, t.day);
  EXPECT_EQ(13u, t.hour);
  EXPECT_EQ(34u, t.minute);
  EXPECT_EQ(34u, t.second);
  EXPECT_EQ(0u, t.remainder);
  EXPECT_EQ(v, t.to_dos());
}

TEST(CalendarTime, ToDosRoundsOddSecondsDownAndWrapsTheYear) {
  EXPECT_EQ(29u, make_time(2020, 5, 6, 23, 59, 59).to_dos() & 0x1F);
  // 1979 - 1980 wraps to all ones, whose low seven bits are 127. 2108 gives 128, whose single bit
  // is shifted out and leaves 0.
  EXPECT_EQ(127u, make_time(1979, 12, 31, 0, 0, 0).to_dos() >> 25);
  EXPECT_EQ(0u, make_time(2108, 1, 1, 0, 0, 0).to_dos() >> 25);
  EXPECT_EQ(127u, make_time(2107, 1, 1, 0, 0, 0).to_dos() >> 25);
}

TEST(CalendarTime, ZeroDosValueHasNoFileTime) {
  CalendarTime t;
  t.from_dos(0);
  EXPECT_EQ(1980u, t.year);
  EXPECT_EQ(0u, t.month);
  EXPECT_EQ(0u, t.day);
  // A refused conversion must leave the caller's value as it was.
  uint64_t ft = 0x1234;
  EXPECT_FALSE(t.to_file_time(&ft));
  EXPECT_EQ(0x1234u, ft);
}

TEST(CalendarTime, InvalidFieldsAreRefused) {
  // Hour 31 and second 62 are the largest values the DOS bit fields can carry. 1600 lies before
  // the FILETIME epoch of 1601, and 65536 + 2000 would pass as 2000 if the year were cut to 16
  // bits.
  const CalendarTime bad[] = {
      make_time(2021, 13, 1, 0, 0, 0), make_time(2021, 0, 1, 0, 0, 0), make_time(2021, 1, 0, 0, 0, 0),
      make_time(2021, 1, 32, 0, 0, 0), make_time(2021, 1, 1, 31, 0, 0), make_time(2021, 1, 1, 0, 60, 0), make_time(2021, 1, 1, 0, 0, 62),
      make_time(1600, 12, 31, 0, 0, 0), make_time(65536 + 2000, 1, 1, 0, 0, 0),
  };
  for (const CalendarTime& t : bad) {
    uint64_t ft;
    EXPECT_FALSE(t.to_file_time(&ft)) << t.year << "-" << t.month << "-" << t.day << " " << t.hour;
  }
#ifdef SFX_HOST
  // Windows also refuses a day beyond the month's length; Wine rolls it over into the next month.
  for (const CalendarTime& t : {make_time(2021, 2, 29, 0, 0, 0), make_time(2021, 4, 31, 0, 0, 0)}) {
    uint64_t ft;
    EXPECT_FALSE(t.to_file_time(&ft)) << t.month << "-" << t.day;
  }
#endif
  uint64_t ft;
  EXPECT_TRUE(make_time(2020, 2, 29, 23, 59, 58).to_file_time(&ft));
  EXPECT_TRUE(make_time(2000, 2, 29, 0, 0, 0).to_file_time(&ft));
}

// FILETIME of 2020-06-01 12:34:01.5 UTC: 1,500 ms past a full minute.
static const uint64_t utc_2020_06_01_12_34_01_5 = 132354884415000000ull;

TEST(CalendarTime, FromFileTimeKeepsTheFractionAndRoundTrips) {
  CalendarTime t;
  ASSERT_TRUE(t.from_file_time(utc_2020_06_01_12_34_01_5));
  EXPECT_EQ(1u, t.second);
  // Half a second is 5,000,000 units of 100 ns; without it the way back would lose the fraction.
  EXPECT_EQ(5000000u, t.remainder);
  EXPECT_EQ(2020u, t.year);
  uint64_t back = 0;
  ASSERT_TRUE(t.to_file_time(&back));
  EXPECT_EQ(utc_2020_06_01_12_34_01_5, back);
}

TEST(CalendarTime, FromFileTimeOfTheFirstDayAndOfTheLimit) {
  CalendarTime t;
  EXPECT_TRUE(t.from_file_time(2 * 864000000000ull));  // 1601-01-03, clear of any UTC offset
  EXPECT_EQ(1601u, t.year);
  EXPECT_FALSE(t.from_file_time(0x8000000000000000ull));
  EXPECT_EQ(0u, t.year);  // cleared: an empty value that sets no time
}

TEST(CalendarTime, SystemTimeConversionsAgree) {
  // Leap days, century rules and the last representable year of SYSTEMTIME, with their weekdays.
  const SysSystemTime cases[] = {
      {1601, 1, 1, 1, 0, 0, 0, 0},      {1900, 3, 4, 1, 12, 0, 0, 0},   {2000, 2, 2, 29, 23, 59, 59, 999},
      {2024, 12, 2, 31, 1, 2, 3, 4},   {30827, 12, 5, 31, 23, 59, 59, 999},
  };
  for (const SysSystemTime& st : cases) {
    uint64_t ft;
    ASSERT_TRUE(sys_system_time_to_file_time(&st, &ft)) << st.year;
    SysSystemTime back;
    ASSERT_TRUE(sys_file_time_to_system_time(ft, &back));
    EXPECT_EQ(st.year, back.year);
    EXPECT_EQ(st.month, back.month);
    EXPECT_EQ(st.day, back.day);
    // A FILETIME holds no weekday, so this one has to be worked out again from the day count.
    EXPECT_EQ(st.day_of_week, back.day_of_week) << st.year;
    EXPECT_EQ(st.hour, back.hour);
    EXPECT_EQ(st.second, back.second);
    EXPECT_EQ(st.milliseconds, back.milliseconds);
  }
}

#ifdef SFX_HOST
// The stand-in converts through the host's time zone as it is now.
TEST(CalendarTime, HostLocalTimeFollowsTz) {
  const char* saved = getenv("TZ");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  std::string saved_value = saved ? saved : "";
  setenv("TZ", "XYZ-3", 1);  // three hours east of UTC, no daylight saving
  CalendarTime t;
  ASSERT_TRUE(t.from_file_time(utc_2020_06_01_12_34_01_5));
  EXPECT_EQ(15u, t.hour);
  CalendarTime noon = make_time(2020, 6, 1, 12, 0, 0);
  uint64_t ft;
  ASSERT_TRUE(noon.to_file_time(&ft));
  // Noon three hours east of UTC is 09:00 UTC, so three hours of 36,000,000,000 units come off the
  // value for 12:00 UTC.
  EXPECT_EQ(132354864000000000ull - 3ull * 36000000000ull, ft);
  if (saved) setenv("TZ", saved_value.c_str(), 1); else unsetenv("TZ");
  tzset();
}
#endif
