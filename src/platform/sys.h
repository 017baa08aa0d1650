// The system seam: the few operating-system primitives that the portable code calls.
//
// Everything outside a *_win32.cpp file reaches the system only through these functions. The
// product implements them over Win32 (platform/sys_win32.cpp); host builds link a stand-in that
// imitates what the callers expect of Windows (tests/host/sys_host.cpp). Keep the seam narrow:
// a primitive belongs here only when it is a system call that portable code cannot do itself.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

typedef char16_t wchar16;  // a UTF-16 unit; WCHAR on Windows

// Heap: the process heap, no flags. Null when exhausted; realloc keeps the old block then.
void* sys_heap_alloc(uint32_t size);
void* sys_heap_realloc(void* block, uint32_t size);
void sys_heap_free(void* block);

// Last-error code of the calling thread (GetLastError / SetLastError).
uint32_t sys_last_error();
void sys_set_last_error(uint32_t code);

// CompareStringA(LOCALE_USER_DEFAULT, flags, a, alen, b, blen): 1, 2, 3 for below, equal, above;
// 0 when the call fails. A length of -1 reads to the terminator.
int sys_compare_string(uint32_t flags, const char* a, int alen, const char* b, int blen);
enum : uint32_t { SysNormIgnoreCase = 0x0001, SysSortStringSort = 0x1000 };

// CharUpperA / CharLowerA over a whole string, in place, and CharUpperA of one character.
void sys_str_upper(char* s);
void sys_str_lower(char* s);
uint8_t sys_char_upper(uint8_t ch);

// OemToCharBuffA / CharToOemBuffA over n bytes (src and dst may be the same buffer).
bool sys_oem_to_ansi(const char* src, char* dst, uint32_t n);
bool sys_ansi_to_oem(const char* src, char* dst, uint32_t n);

// MultiByteToWideChar / WideCharToMultiByte, no flags, no default character. A source length of
// -1 converts through the terminator. Returns the units (bytes) written, 0 on failure.
enum : uint32_t { SysCpAnsi = 0, SysCpOem = 1, SysCpUtf8 = 65001 };
int sys_multibyte_to_wide(uint32_t code_page, const char* src, int src_len, wchar16* dst, int dst_cap);
int sys_wide_to_multibyte(uint32_t code_page, const wchar16* src, int src_len, char* dst, int dst_cap);

// The ANSI code page: GetCPInfo(CP_ACP).MaxCharSize and IsDBCSLeadByte.
uint32_t sys_ansi_max_char_size();
bool sys_is_lead_byte(uint8_t byte);

// wvsprintfA: at most 1,024 bytes including the terminator; returns the characters written.
int sys_format(char* dst, const char* format, va_list args);

// LoadStringA of the module's string table: the length copied, 0 when the id has no text.
int sys_load_string(uint32_t id, char* dst, int dst_size);

// ExitProcess.
[[noreturn]] void sys_exit_process(uint32_t code);

// Environment: ExpandEnvironmentStringsA (returns the size needed including the terminator, 0 on
// failure; "%NAME%" of an unknown variable stays as written), GetEnvironmentVariableA (the length
// copied, 0 when unset) and SetEnvironmentVariableA.
uint32_t sys_expand_environment(const char* src, char* dst, uint32_t size);
uint32_t sys_get_environment(const char* name, char* dst, uint32_t size);
bool sys_set_environment(const char* name, const char* value);

// --- Files, folders, attributes, times, directory search and the version (file layer) ----------
// Handles are opaque values; SysInvalidHandle is INVALID_HANDLE_VALUE, which CreateFile and
// FindFirstFile return on failure. FILETIMEs are 64-bit counts of 100 ns since 1601-01-01.
typedef uintptr_t SysHandle;
constexpr SysHandle SysInvalidHandle = ~static_cast<uintptr_t>(0);

constexpr uint32_t SysGenericRead = 0x80000000u;
constexpr uint32_t SysGenericWrite = 0x40000000u;
constexpr uint32_t SysShareRead = 0x1;
constexpr uint32_t SysShareWrite = 0x2;
constexpr uint32_t SysCreateAlways = 2;
constexpr uint32_t SysOpenExisting = 3;
constexpr uint32_t SysFlagSequentialScan = 0x08000000u;
constexpr uint32_t SysFlagBackupSemantics = 0x02000000u;  // lets CreateFile open a folder
constexpr uint32_t SysFileTypeDisk = 1;
constexpr uint32_t SysFileTypeChar = 2;
constexpr uint32_t SysFileTypePipe = 3;
constexpr uint32_t SysInvalidSetFilePointer = 0xFFFFFFFFu;
constexpr uint32_t SysPlatformWin32Nt = 2;

// The last-error codes the file layer and its callers look at.
constexpr uint32_t SysErrorFileNotFound = 2;
constexpr uint32_t SysErrorPathNotFound = 3;
constexpr uint32_t SysErrorAccessDenied = 5;
constexpr uint32_t SysErrorInvalidHandle = 6;
constexpr uint32_t SysErrorInvalidParameter = 87;
constexpr uint32_t SysErrorNegativeSeek = 131;
constexpr uint32_t SysErrorAlreadyExists = 183;
constexpr uint32_t SysErrorNoMoreFiles = 18;

// CreateFileA / CreateFileW with no security attributes and no template.
SysHandle sys_create_file_a(const char* name, uint32_t access, uint32_t share, uint32_t disposition, uint32_t flags);
SysHandle sys_create_file_w(const wchar16* name, uint32_t access, uint32_t share, uint32_t disposition,
                            uint32_t flags);
// ReadFile / WriteFile without overlapped I/O; *done receives the bytes transferred.
bool sys_read_file(SysHandle file, void* buffer, uint32_t count, uint32_t* done);
bool sys_write_file(SysHandle file, const void* buffer, uint32_t count, uint32_t* done);
// SetFilePointer: returns the low part of the new position, *high (when given) its high part;
// SysInvalidSetFilePointer with a last error other than 0 on failure.
uint32_t sys_set_file_pointer(SysHandle file, int32_t distance, int32_t* high, uint32_t method);
uint32_t sys_get_file_type(SysHandle file);
int sys_close_handle(SysHandle file);  // CloseHandle's BOOL as it stands
// SetFileTime; a null pointer leaves that time unchanged.
bool sys_set_file_time(SysHandle file, const uint64_t* creation, const uint64_t* last_access,
                       const uint64_t* last_write);

bool sys_delete_file_a(const char* name);
bool sys_delete_file_w(const wchar16* name);
bool sys_create_directory_a(const char* name);
bool sys_create_directory_w(const wchar16* name);
uint32_t sys_get_file_attributes_a(const char* name);  // 0xFFFFFFFF when missing
uint32_t sys_get_file_attributes_w(const wchar16* name);
bool sys_set_file_attributes_a(const char* name, uint32_t attributes);
bool sys_set_file_attributes_w(const wchar16* name, uint32_t attributes);
// GetFullPathNameA: the length written without the terminator, or the size needed (terminator
// included) when `size` is too small, 0 on failure.
uint32_t sys_get_full_path_name_a(const char* name, uint32_t size, char* buffer);

// FindFirstFile / FindNextFile / FindClose. The records carry the fields of WIN32_FIND_DATA that
// the file layer uses; `size` is nFileSizeHigh x 2^32 + nFileSizeLow.
struct SysFindDataA {
  uint32_t attributes;
  uint64_t creation_time, last_access_time, last_write_time;
  uint64_t size;
  char name[260];
};
struct SysFindDataW {
  uint32_t attributes;
  uint64_t creation_time, last_access_time, last_write_time;
  uint64_t size;
  wchar16 name[260];
};
SysHandle sys_find_first_file_a(const char* pattern, SysFindDataA* data);
SysHandle sys_find_first_file_w(const wchar16* pattern, SysFindDataW* data);
bool sys_find_next_file_a(SysHandle search, SysFindDataA* data);
bool sys_find_next_file_w(SysHandle search, SysFindDataW* data);
bool sys_find_close(SysHandle search);

// SYSTEMTIME and the four conversions between it, FILETIME and local FILETIME. Local time is the
// system's current offset from UTC, daylight saving included as it is in force now.
struct SysSystemTime {
  uint16_t year, month, day_of_week, day, hour, minute, second, milliseconds;
};
bool sys_file_time_to_local(uint64_t utc, uint64_t* local);
bool sys_local_to_file_time(uint64_t local, uint64_t* utc);
bool sys_file_time_to_system_time(uint64_t file_time, SysSystemTime* out);
bool sys_system_time_to_file_time(const SysSystemTime* time, uint64_t* file_time);

// GetVersionExA with an OSVERSIONINFOA of size 148: the platform id and the major version.
bool sys_get_version(uint32_t* platform_id, uint32_t* major);

// --- Output files of extraction ----------------------------------------------------------------
// SetEndOfFile: the file ends at its current position (pre-sized output files are cut back).
bool sys_set_end_of_file(SysHandle file);
// MoveFileExA / MoveFileExW without security attributes; SysMoveReplaceExisting lets the move take
// the place of an existing file (not of a folder, nor of a read-only file). A system without
// MoveFileEx (the 95/98 family) fails with SysErrorCallNotImplemented.
constexpr uint32_t SysMoveReplaceExisting = 0x1;
constexpr uint32_t SysErrorCallNotImplemented = 120;
bool sys_move_file_a(const char* from, const char* to, uint32_t flags);
bool sys_move_file_w(const wchar16* from, const wchar16* to, uint32_t flags);
