// Numbers for people: the digits grouped by three with the user's thousands separator (file sizes
// in the replace question).
#pragma once

#include <stdint.h>

// "1,234,567" under an English locale, "1.234.567" under a German one. The empty string when the
// system refuses the number or `size` (bytes, terminator included) is too small.
void format_number(uint64_t value, char* buffer, uint32_t size);
