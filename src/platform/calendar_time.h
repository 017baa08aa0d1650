// Broken-down local calendar time, between the MS-DOS date-time of ZIP headers (local, two-second
// steps) and the platform's FILETIME (UTC, 100 ns units since 1601-01-01).
//
// MS-DOS date-time value, date in the high 16 bits: bits 25-31 year - 1980, 21-24 month, 16-20 day,
// 11-15 hour, 5-10 minute, 0-4 second / 2.
#pragma once

#include <stdint.h>

struct CalendarTime {
  uint32_t year;       // 1601..30827, or 0 for an empty value (the other fields then mean nothing)
  uint32_t month;      // 1..12
  uint32_t day;        // 1..31
  uint32_t hour;       // 0..23
  uint32_t minute;     // 0..59
  uint32_t second;     // 0..59
  uint32_t remainder;  // below the second, in 100 ns units: 0..9,999,999

  void clear() { year = 0; }
  // Takes the fields as they stand, without validation: a zero date gives month 0 and day 0.
  void from_dos(uint32_t dos_date_time);
  // Computed in 32 bits: only the low 7 bits of year - 1980 survive (1979 gives 127, i.e. 2107);
  // odd seconds round down.
  uint32_t to_dos() const;
  // Local fields to a UTC FILETIME through the current UTC offset. False when the system refuses
  // the fields (month 0, day 0, hour 31, ... from a damaged MS-DOS value); *utc is then unchanged.
  bool to_file_time(uint64_t* utc) const;
  // UTC FILETIME to local fields, the remainder holding the milliseconds and below. False (and the
  // value cleared) when the system cannot convert the FILETIME.
  bool from_file_time(uint64_t utc);
};
