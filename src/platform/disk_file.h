// The full file object: 64-bit positions, opening by a name pair, registration in the process-wide
// open-file table (platform/file_table.h) and the fatal error rule.
//
// Name pair: the UTF-16 name is used when os_nt_version() is not 0 and the UTF-16 name is given and
// not empty; otherwise the 8-bit name (ANSI code page). Paths hold at most 1,023 characters.
//
// Fatal rule: while `report_errors` is set, a failed read, seek, position query or close reports
// its message and ends the process with exit code 2 (fatal_read_error, fatal_seek_error,
// fatal_close_error of platform/fatal.h); those operations then never return to the caller.
// `report_errors` is cleared only by close_all_files, so the fatal path never re-enters itself.
#pragma once

#include <stdint.h>

#include "platform/calendar_time.h"
#include "platform/path.h"
#include "platform/seek_origin.h"
#include "platform/sys.h"

class DiskFile {
 public:
  DiskFile();
  // Open: close_and_delete() when `is_new`, else close(). A created file that is still open when
  // its object goes away is therefore removed; one closed explicitly is kept.
  virtual ~DiskFile();
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // Read (read and write with `update`) an existing file, others may read (and write with
  // `shared`), sequential-scan hint. Clears `is_new` whatever the outcome; on failure the handle
  // and the names stay as they were and nothing is reported. `name` becomes the 8-bit name, or the
  // ANSI conversion of `name_wide` when `name` is null.
  bool open(const char* name, const wchar16* name_wide, bool shared, bool update);
  // Read and write, CREATE_ALWAYS (an existing file is truncated), others may read with `shared`.
  // Sets `is_new` and stores the names in any case; true when the handle is valid.
  bool create(const char* name, const wchar16* name_wide, bool shared);

  int32_t read_raw(void* buffer, uint32_t count);  // bytes read, 0 at end of file, -1 on failure
  int32_t read(void* buffer, uint32_t count);      // -1 only when `report_errors` is clear
  // A closed file: true, nothing happens. Negative offsets from Current or End are made absolute.
  bool seek_raw(int64_t offset, SeekOrigin origin);
  void seek(int64_t offset, SeekOrigin origin);
  int64_t tell();    // -1 on failure when `report_errors` is clear
  int64_t length();  // the position is kept (unless the file was closed on the way)
  bool is_device();  // a valid handle to a character device or a pipe
  // Null or empty (year 0) arguments, and ones whose conversion fails, leave that time unchanged.
  bool set_times(const CalendarTime* modification, const CalendarTime* creation, const CalendarTime* last_access);
  // True for a closed file. Counts in `close_count` in every case; leaves `is_new` alone.
  bool close();
  bool close_and_delete();  // closes when open, then deletes by the names; the deletion's result

  SysHandle handle;
  bool is_new;
  bool report_errors;
  char name[PathCapacity];
  wchar16 name_wide[PathCapacity];
  uint32_t close_count;  // grows on every close(), also of a closed file
};

// Sets the modification time of an existing file from an MS-DOS date-time (date in the high 16
// bits). A file that cannot be opened is left alone without a message.
void set_file_mtime(const char* name, const wchar16* name_wide, uint32_t dos_date_time);
// The same on a handle open for writing (one system call instead of an open, the call and a close).
bool set_handle_mtime(SysHandle handle, uint32_t dos_date_time);
