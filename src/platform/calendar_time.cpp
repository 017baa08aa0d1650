/*
 * Converts calendar fields to and from packed MS-DOS values by shifting, and to and from UTC file
 * times through the system's calendar and time-zone calls. The system structure is used for whole
 * seconds only, so remainder carries the fraction around it.
 */
#include "platform/calendar_time.h"

#include "platform/sys.h"

void CalendarTime::from_dos(uint32_t v) {
  // The field counts two-second steps: 29 gives 58, and a damaged 31 gives 62, which is passed on
  // unchecked.
  second = (v & 0x1F) * 2;
  minute = (v >> 5) & 0x3F;
  hour = (v >> 11) & 0x1F;
  day = (v >> 16) & 0x1F;
  month = (v >> 21) & 0x0F;
  year = (v >> 25) + 1980;
  remainder = 0;
}

uint32_t CalendarTime::to_dos() const {
  return ((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5) | (second >> 1);
}

// A field above 65,535 cannot reach the 16-bit SYSTEMTIME without wrapping into a valid value, so
// it is refused here rather than truncated.
static bool to_system_time(const CalendarTime& t, SysSystemTime* st) {
  // The OR exceeds 0xFFFF exactly when at least one field has a bit above bit 15.
  if ((t.year | t.month | t.day | t.hour | t.minute | t.second) > 0xFFFF) return false;
  st->year = static_cast<uint16_t>(t.year);
  st->month = static_cast<uint16_t>(t.month);
  st->day_of_week = 0;
  st->day = static_cast<uint16_t>(t.day);
  st->hour = static_cast<uint16_t>(t.hour);
  st->minute = static_cast<uint16_t>(t.minute);
  st->second = static_cast<uint16_t>(t.second);
  st->milliseconds = 0;
  return true;
}

bool CalendarTime::to_file_time(uint64_t* utc) const {
  SysSystemTime st;
  uint64_t local;
  if (!to_system_time(*this, &st) || !sys_system_time_to_file_time(&st, &local)) return false;
  return sys_local_to_file_time(local + remainder, utc);
}

bool CalendarTime::from_file_time(uint64_t utc) {
  uint64_t local, whole;
  SysSystemTime st;
  if (!sys_file_time_to_local(utc, &local) || !sys_file_time_to_system_time(local, &st)) {
    clear();
    return false;
  }
  // Converting back without milliseconds gives the start of the second, so local - whole is the
  // fraction in 100 ns units.
  st.milliseconds = 0;
  if (!sys_system_time_to_file_time(&st, &whole)) {
    clear();
    return false;
  }
  year = st.year;
  month = st.month;
  day = st.day;
  hour = st.hour;
  minute = st.minute;
  second = st.second;
  remainder = static_cast<uint32_t>(local - whole);
  return true;
}
