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

// --- File layer --------------------------------------------------------------------------------
// Paths: "\" and "/" both separate. A path starting with a drive "X:" stands for the host folder
// mapped to that letter ("X:" alone and "X:name" count from that folder's top); an unmapped drive
// gives ERROR_PATH_NOT_FOUND. Z: is mapped to the host's "/" from the start, as in Wine. A path
// without a drive is a host path, relative to the host's current folder. 8-bit names are in the
// stand-in's ANSI code page and UTF-16 names in UTF-16; both reach the host file system in UTF-8.
// Names are read as Windows reads them: "." and ".." resolved, a trailing dot of a component and
// the trailing dots and spaces of the last one dropped, control characters and <>"| (and "*", "?"
// outside a search pattern) refused with ERROR_INVALID_NAME, and each component found without
// regard to letter case (ASCII and Latin-1), the spelling on disk winning. A null folder removes
// the mapping.
void host_map_drive(char letter, const char* host_folder);

// --- Output files of extraction ----------------------------------------------------------------
// Imitates a full disk: once `bytes` more bytes have been written by sys_write_file, every later
// write stops short (ERROR_DISK_FULL, 112). A negative count turns it off.
void host_fail_writes_after(int64_t bytes);

// --- In-memory file system -------------------------------------------------------------------------
// Switches every file call of the seam to a tree held in this process, with the same rules as the
// host mode (names, attributes, sharing, refusals) and nothing on the host's disk: for fuzz targets
// that go through many small files. At the switch the tree holds only the empty drive C:, which is
// also the current folder; host_memory_reset empties it again (open handles and searches of the
// tree become invalid). host_memory_enter makes an existing folder of the tree the current one
// (a Windows-form UTF-8 path); false when there is none.
void host_use_memory_files(bool on);
void host_memory_reset();
bool host_memory_enter(const char* path);
