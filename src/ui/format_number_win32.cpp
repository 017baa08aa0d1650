#include "ui/format_number_win32.h"

#include <windows.h>

#include "platform/str.h"

namespace {

// The separator is read once per process: the first character of the locale's item, which is
// enough for every locale that groups with one character (also the space and the apostrophe).
char thousands_separator[2];
bool separator_read;

}  // namespace

void format_number(uint64_t value, char* buffer, uint32_t size) {
  if (!size) return;
  if (!separator_read) {
    char item[100];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, item, sizeof item) > 0) thousands_separator[0] = item[0];
    separator_read = true;
  }
  char digits[24];
  digits[u64_to_decimal(value, digits)] = 0;
  NUMBERFMTA format;
  format.NumDigits = 0;
  // Without fraction digits the leading-zero rule only decides the value 0 itself, which would
  // otherwise come out empty under some systems.
  format.LeadingZero = 1;
  format.Grouping = 3;
  char decimal[] = ".";
  format.lpDecimalSep = decimal;
  format.lpThousandSep = thousands_separator;
  format.NegativeOrder = 0;
  buffer[0] = 0;
  if (GetNumberFormatA(LOCALE_USER_DEFAULT, 0, digits, &format, buffer, static_cast<int>(size)) <= 0) buffer[0] = 0;
  buffer[size - 1] = 0;
}
