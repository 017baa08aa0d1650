// Operations on paths that need no open file object. None reports a message.
//
// Name pair: every path is an 8-bit path in the ANSI code page plus an optional UTF-16 path; the
// wide system call is made when os_nt_version() is not 0 and the UTF-16 path is given and not empty,
// otherwise the 8-bit call. Paths hold at most 1,023 characters.
#pragma once

#include <stdint.h>

#include "platform/calendar_time.h"
#include "platform/file_result.h"
#include "platform/sys.h"

constexpr uint32_t InvalidAttributes = 0xFFFFFFFFu;  // the path is missing or cannot be queried
constexpr uint32_t AttrReadOnly = 0x1;
constexpr uint32_t AttrHidden = 0x2;
constexpr uint32_t AttrSystem = 0x4;
constexpr uint32_t AttrDirectory = 0x10;
constexpr uint32_t AttrArchive = 0x20;

// Filled on the first call of os_nt_version and never changed by it afterwards; platform_id 0 (the
// zero-initialised state: no system this module runs on has that id) or -1 means not yet asked.
// Tests set it to imitate another system family.
struct OsVersion {
  int32_t platform_id;
  uint32_t major;
};
extern OsVersion os_version;

// The major version on the NT family, 0 on any other platform.
int32_t os_nt_version();
// The name-pair rule: whether the wide call with `name_wide` is to be made.
bool use_wide_name(const wchar16* name_wide);

bool file_exists(const char* path, const wchar16* path_wide);
uint32_t get_attributes(const char* path, const wchar16* path_wide);
bool set_attributes(const char* path, const wchar16* path_wide, uint32_t attributes);
bool clear_attributes(const char* path, const wchar16* path_wide);
bool is_folder_attributes(uint32_t attributes);  // false for InvalidAttributes
bool is_plain_attributes(uint32_t attributes);   // none of read-only, hidden, system

// GetFullPathNameA into a 1,024-byte buffer; when that fails or does not fit, the source is copied
// unchanged (nothing happens when destination is the source).
void full_path(const char* source, char* destination);
bool delete_file(const char* path, const wchar16* path_wide);
// Puts the file `from` in the place of `to` (both name pairs), which may exist: MoveFileEx with
// replacing, or where the system has no MoveFileEx, the old file deleted and the new one moved.
// An existing `to` must be writable (its read-only mark cleared by the caller).
bool replace_file(const char* from, const wchar16* from_wide, const char* to, const wchar16* to_wide);

// CreateDirectory: Done when made; on success sets `attributes` when the flag is set (result ignored). ParentMissing
// when the last error is 2 or 3, else Failed (an existing folder: Failed, ERROR_ALREADY_EXISTS).
FileResult make_folder(const char* path, const wchar16* path_wide, bool set_attributes_flag, uint32_t attributes);
// Makes the prefix before every backslash, then (unless skip_last, and unless the path ends in a
// separator) the whole path, each with attributes 0. In wide mode (path_wide given and not empty)
// the separators are taken from path_wide. Only "\" separates; "/" does not. True when every
// creation made succeeded, so an existing folder, a drive prefix "C:" or the empty prefix before a
// leading backslash make it false. Leaves the last error of the last failing call for the caller.
bool make_path(const char* path, const wchar16* path_wide, bool skip_last);
// NT family only (does nothing when os_nt_version() is 0). Opens the path for writing with
// CreateFileW and backup semantics, so folders too; a read-only path has its attributes cleared
// for the call and restored afterwards. Null or empty times, and ones that cannot be converted,
// are left unchanged.
void set_path_times(const char* path, const wchar16* path_wide, const CalendarTime* modification,
                    const CalendarTime* creation, const CalendarTime* last_access);
