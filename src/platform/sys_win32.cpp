// The system seam over Win32: each primitive is one system call.
#include <windows.h>

#include "platform/sys.h"

// The pointer casts between wchar16 and WCHAR strings below depend on this equal size.
static_assert(sizeof(wchar16) == sizeof(WCHAR), "UTF-16 units are WCHARs");

// Without flags the block's content is undefined and exhaustion gives null rather than an
// exception. The process heap serializes its calls, so threads may share it.
void* sys_heap_alloc(uint32_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void* sys_heap_realloc(void* block, uint32_t size) { return HeapReAlloc(GetProcessHeap(), 0, block, size); }
void sys_heap_free(void* block) { HeapFree(GetProcessHeap(), 0, block); }

uint32_t sys_last_error() { return GetLastError(); }
void sys_set_last_error(uint32_t code) { SetLastError(code); }

int sys_compare_string(uint32_t flags, const char* a, int alen, const char* b, int blen) {
  return CompareStringA(LOCALE_USER_DEFAULT, flags, a, alen, b, blen);
}

// A pointer whose high word is not zero is taken as a string and converted in place, so the string
// must be writable and terminated.
void sys_str_upper(char* s) { CharUpperA(s); }
void sys_str_lower(char* s) { CharLowerA(s); }

// CharUpperA takes a single character when the high word of its argument is zero.
uint8_t sys_char_upper(uint8_t ch) {
  // The result comes back in the low byte of the returned pointer value. Going through uintptr_t
  // avoids a direct cast between an 8-bit integer and a pointer.
  return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(ch)))));
}

bool sys_oem_to_ansi(const char* src, char* dst, uint32_t n) { return OemToCharBuffA(src, dst, n) != 0; }
bool sys_ansi_to_oem(const char* src, char* dst, uint32_t n) { return CharToOemBuffA(src, dst, n) != 0; }

int sys_multibyte_to_wide(uint32_t code_page, const char* src, int src_len, wchar16* dst, int dst_cap) {
  // dst_cap counts UTF-16 units, not bytes; 0 asks for the size needed and writes nothing. With an
  // explicit src_len the output has no terminator unless the source range includes one.
  return MultiByteToWideChar(code_page, 0, src, src_len, reinterpret_cast<LPWSTR>(dst), dst_cap);
}

int sys_wide_to_multibyte(uint32_t code_page, const wchar16* src, int src_len, char* dst, int dst_cap) {
  // The two null arguments are the default character and the flag that reports its use. Both must
  // be null for UTF-8, or the call fails.
  return WideCharToMultiByte(code_page, 0, reinterpret_cast<LPCWSTR>(src), src_len, dst, dst_cap, nullptr, nullptr);
}

uint32_t sys_ansi_max_char_size() {
  CPINFO info;
  // When the query fails, the code page is treated as having single-byte characters.
  if (!GetCPInfo(CP_ACP, &info)) return 1;
  return info.MaxCharSize;
}

bool sys_is_lead_byte(uint8_t byte) { return IsDBCSLeadByte(byte) != 0; }

// wvsprintfA has no floating-point conversions, so formats must not use %f.
int sys_format(char* dst, const char* format, va_list args) { return wvsprintfA(dst, format, args); }

int sys_load_string(uint32_t id, char* dst, int dst_size) {
  // The null name selects the executable of the process, so the string table must be in its
  // resources and not in a DLL's.
  return LoadStringA(GetModuleHandleA(nullptr), id, dst, dst_size);
}

void sys_exit_process(uint32_t code) {
  ExitProcess(code);
}

uint32_t sys_expand_environment(const char* src, char* dst, uint32_t size) {
  // A result larger than size means that the buffer was too small and its content must not be
  // used.
  return ExpandEnvironmentStringsA(src, dst, size);
}

uint32_t sys_get_environment(const char* name, char* dst, uint32_t size) {
  // For a buffer that is too small the call returns the size needed, terminator included, so a
  // result of size or more means that the value was not copied.
  return GetEnvironmentVariableA(name, dst, size);
}

// A null value removes the variable from the process environment.
bool sys_set_environment(const char* name, const char* value) { return SetEnvironmentVariableA(name, value) != 0; }

// --- Files, folders, attributes, times, directory search and the version (file layer) ----------
static_assert(sizeof(SysHandle) == sizeof(HANDLE), "handles fit SysHandle");

static HANDLE to_handle(SysHandle h) { return reinterpret_cast<HANDLE>(h); }
// INVALID_HANDLE_VALUE has all bits set and so becomes SysInvalidHandle, which lets the open and
// search functions pass a failure on without testing for it.
static SysHandle from_handle(HANDLE h) { return reinterpret_cast<SysHandle>(h); }

static uint64_t from_file_time(const FILETIME& ft) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // High 1 and low 2 give 0x100000002.
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

static FILETIME to_file_time(uint64_t v) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

SysHandle sys_create_file_a(const char* name, uint32_t access, uint32_t share, uint32_t disposition, uint32_t flags) {
  // Null security attributes also mean that child processes do not inherit the handle.
  return from_handle(CreateFileA(name, access, share, nullptr, disposition, flags, nullptr));
}

SysHandle sys_create_file_w(const wchar16* name, uint32_t access, uint32_t share, uint32_t disposition,
                            uint32_t flags) {
  return from_handle(
      CreateFileW(reinterpret_cast<LPCWSTR>(name), access, share, nullptr, disposition, flags, nullptr));
}

bool sys_read_file(SysHandle file, void* buffer, uint32_t count, uint32_t* done) {
  // Starting at 0 gives *done a defined value even when the call fails. At the end of a disk file
  // the call succeeds with 0 bytes, so callers must look at the count as well as the result.
  DWORD n = 0;
  BOOL ok = ReadFile(to_handle(file), buffer, count, &n, nullptr);
  *done = n;
  return ok != 0;
}

bool sys_write_file(SysHandle file, const void* buffer, uint32_t count, uint32_t* done) {
  DWORD n = 0;
  BOOL ok = WriteFile(to_handle(file), buffer, count, &n, nullptr);
  *done = n;
  return ok != 0;
}

uint32_t sys_set_file_pointer(SysHandle file, int32_t distance, int32_t* high, uint32_t method) {
  // *high goes in as the upper half of the distance and comes out as the upper half of the
  // position. To move back 16 bytes a caller that passes high needs distance -16 and *high -1;
  // with *high 0 the same distance means 4,294,967,280 forward.
  LONG h = high ? *high : 0;
  // Without high the distance is a signed 32-bit value, and a move to a position that does not fit
  // 32 bits fails. With high, 0xFFFFFFFF can be a valid low half, so only the last error tells it
  // from a failure.
  DWORD low = SetFilePointer(to_handle(file), distance, high ? &h : nullptr, method);
  if (high) *high = h;
  return low;
}

uint32_t sys_get_file_type(SysHandle file) { return GetFileType(to_handle(file)); }

int sys_close_handle(SysHandle file) { return CloseHandle(to_handle(file)); }

bool sys_set_file_time(SysHandle file, const uint64_t* creation, const uint64_t* last_access,
                       const uint64_t* last_write) {
  // Each of these is filled only when its pointer is given, and the call below repeats the same
  // tests, so an unset one is never passed.
  FILETIME c, a, w;
  if (creation) c = to_file_time(*creation);
  if (last_access) a = to_file_time(*last_access);
  if (last_write) w = to_file_time(*last_write);
  return SetFileTime(to_handle(file), creation ? &c : nullptr, last_access ? &a : nullptr,
                     last_write ? &w : nullptr) != 0;
}

bool sys_delete_file_a(const char* name) { return DeleteFileA(name) != 0; }
bool sys_delete_file_w(const wchar16* name) { return DeleteFileW(reinterpret_cast<LPCWSTR>(name)) != 0; }
bool sys_create_directory_a(const char* name) { return CreateDirectoryA(name, nullptr) != 0; }
bool sys_create_directory_w(const wchar16* name) {
  return CreateDirectoryW(reinterpret_cast<LPCWSTR>(name), nullptr) != 0;
}
uint32_t sys_get_file_attributes_a(const char* name) { return GetFileAttributesA(name); }
uint32_t sys_get_file_attributes_w(const wchar16* name) {
  return GetFileAttributesW(reinterpret_cast<LPCWSTR>(name));
}
bool sys_set_file_attributes_a(const char* name, uint32_t attributes) {
  return SetFileAttributesA(name, attributes) != 0;
}
bool sys_set_file_attributes_w(const wchar16* name, uint32_t attributes) {
  return SetFileAttributesW(reinterpret_cast<LPCWSTR>(name), attributes) != 0;
}

uint32_t sys_get_full_path_name_a(const char* name, uint32_t size, char* buffer) {
  // The null last argument declines the pointer to the file name part inside buffer.
  return GetFullPathNameA(name, size, buffer, nullptr);
}

// One template serves the ANSI and the wide record, whose fields have the same names and differ
// only in the character type of the name.
template <typename Out, typename In>
static void copy_find_data(Out* out, const In& in) {
  out->attributes = in.dwFileAttributes;
  out->creation_time = from_file_time(in.ftCreationTime);
  out->last_access_time = from_file_time(in.ftLastAccessTime);
  out->last_write_time = from_file_time(in.ftLastWriteTime);
  // High 1 and low 0 give 4,294,967,296 bytes, so sizes from 4 GiB up survive.
  out->size = (static_cast<uint64_t>(in.nFileSizeHigh) << 32) | in.nFileSizeLow;
  static_assert(sizeof(out->name) == sizeof(in.cFileName), "MAX_PATH names");
  // Copies the whole array, terminator and what follows it, one element at a time because the wide
  // records use different character types.
  for (unsigned i = 0; i < sizeof(in.cFileName) / sizeof(in.cFileName[0]); ++i) out->name[i] = in.cFileName[i];
}

SysHandle sys_find_first_file_a(const char* pattern, SysFindDataA* data) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern, &fd);
  // On failure *data keeps its old content, so callers must test the handle before reading it.
  if (h != INVALID_HANDLE_VALUE) copy_find_data(data, fd);
  return from_handle(h);
}

SysHandle sys_find_first_file_w(const wchar16* pattern, SysFindDataW* data) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern), &fd);
  if (h != INVALID_HANDLE_VALUE) copy_find_data(data, fd);
  return from_handle(h);
}

bool sys_find_next_file_a(SysHandle search, SysFindDataA* data) {
  WIN32_FIND_DATAA fd;
  // False covers both the end of the search and an error; the last error is SysErrorNoMoreFiles
  // for the former.
  if (!FindNextFileA(to_handle(search), &fd)) return false;
  copy_find_data(data, fd);
  return true;
}

bool sys_find_next_file_w(SysHandle search, SysFindDataW* data) {
  WIN32_FIND_DATAW fd;
  if (!FindNextFileW(to_handle(search), &fd)) return false;
  copy_find_data(data, fd);
  return true;
}

// Search handles must be closed here; CloseHandle, and so sys_close_handle, does not accept them.
bool sys_find_close(SysHandle search) { return FindClose(to_handle(search)) != 0; }

bool sys_file_time_to_local(uint64_t utc, uint64_t* local) {
  FILETIME in = to_file_time(utc), out;
  // *local is written only on success.
  if (!FileTimeToLocalFileTime(&in, &out)) return false;
  *local = from_file_time(out);
  return true;
}

// Undoes sys_file_time_to_local as long as the same offset from UTC is in force for both calls.
bool sys_local_to_file_time(uint64_t local, uint64_t* utc) {
  FILETIME in = to_file_time(local), out;
  if (!LocalFileTimeToFileTime(&in, &out)) return false;
  *utc = from_file_time(out);
  return true;
}

// Only the total size is checked here; the two functions below copy field by field and do not
// depend on the order of the fields.
static_assert(sizeof(SysSystemTime) == sizeof(SYSTEMTIME), "SYSTEMTIME layout");

bool sys_file_time_to_system_time(uint64_t file_time, SysSystemTime* out) {
  FILETIME in = to_file_time(file_time);
  SYSTEMTIME st;
  // Fails for values with the top bit set, since FileTimeToSystemTime accepts only those below
  // 0x8000000000000000.
  if (!FileTimeToSystemTime(&in, &st)) return false;
  out->year = st.wYear;
  out->month = st.wMonth;
  out->day_of_week = st.wDayOfWeek;
  out->day = st.wDay;
  out->hour = st.wHour;
  out->minute = st.wMinute;
  out->second = st.wSecond;
  out->milliseconds = st.wMilliseconds;
  return true;
}

bool sys_system_time_to_file_time(const SysSystemTime* time, uint64_t* file_time) {
  SYSTEMTIME st;
  st.wYear = time->year;
  st.wMonth = time->month;
  // SystemTimeToFileTime ignores the day of the week, so callers need not compute it. An
  // impossible date such as 30 February makes the call fail.
  st.wDayOfWeek = time->day_of_week;
  st.wDay = time->day;
  st.wHour = time->hour;
  st.wMinute = time->minute;
  st.wSecond = time->second;
  st.wMilliseconds = time->milliseconds;
  FILETIME out;
  if (!SystemTimeToFileTime(&st, &out)) return false;
  *file_time = from_file_time(out);
  return true;
}

bool sys_get_version(uint32_t* platform_id, uint32_t* major) {
  OSVERSIONINFOA info;
  static_assert(sizeof(info) == 148, "OSVERSIONINFOA is 148 bytes");
  for (unsigned i = 0; i < sizeof(info); ++i) reinterpret_cast<char*>(&info)[i] = 0;
  // The call reads this size to learn which structure it was given and fails without it, so it
  // must be set after the clearing and before the call.
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // From Windows 8.1 on, the version reported depends on what the program's manifest declares, so
  // the major version can be lower than the real one.
  if (!GetVersionExA(&info)) return false;
#pragma GCC diagnostic pop
  *platform_id = info.dwPlatformId;
  *major = info.dwMajorVersion;
  return true;
}

// --- Output files of extraction ----------------------------------------------------------------
bool sys_set_end_of_file(SysHandle file) { return SetEndOfFile(to_handle(file)) != 0; }
// A file moves to another volume only when flags include MOVEFILE_COPY_ALLOWED; otherwise such a
// move fails.
bool sys_move_file_a(const char* from, const char* to, uint32_t flags) { return MoveFileExA(from, to, flags) != 0; }
bool sys_move_file_w(const wchar16* from, const wchar16* to, uint32_t flags) {
  return MoveFileExW(reinterpret_cast<LPCWSTR>(from), reinterpret_cast<LPCWSTR>(to), flags) != 0;
}
