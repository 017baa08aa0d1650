// Controls of the host stand-in that tests use to put it into a state Windows would be in.
#pragma once

#include <stdint.h>

// The ANSI code page the stand-in imitates: 1252 (default) or the double-byte 932 (Shift-JIS).
// The OEM code page is always 437. Refill the lead-byte table (dbcs_table_fill) after switching.
void host_set_ansi_code_page(uint32_t code_page);
uint32_t host_ansi_code_page();

// Makes the allocation after `count` more successful ones fail (and every later one until reset);
// a negative count turns failures off.
void host_fail_allocations_after(int32_t count);
