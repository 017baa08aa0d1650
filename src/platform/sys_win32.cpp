// The system seam over Win32: each primitive is one system call.
#include <windows.h>

#include "platform/sys.h"

static_assert(sizeof(wchar16) == sizeof(WCHAR), "UTF-16 units are WCHARs");

void* sys_heap_alloc(uint32_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void* sys_heap_realloc(void* block, uint32_t size) { return HeapReAlloc(GetProcessHeap(), 0, block, size); }
void sys_heap_free(void* block) { HeapFree(GetProcessHeap(), 0, block); }

uint32_t sys_last_error() { return GetLastError(); }
void sys_set_last_error(uint32_t code) { SetLastError(code); }

int sys_compare_string(uint32_t flags, const char* a, int alen, const char* b, int blen) {
  return CompareStringA(LOCALE_USER_DEFAULT, flags, a, alen, b, blen);
}

void sys_str_upper(char* s) { CharUpperA(s); }
void sys_str_lower(char* s) { CharLowerA(s); }

// CharUpperA takes a single character when the high word of its argument is zero.
uint8_t sys_char_upper(uint8_t ch) {
  return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(ch)))));
}

bool sys_oem_to_ansi(const char* src, char* dst, uint32_t n) { return OemToCharBuffA(src, dst, n) != 0; }
bool sys_ansi_to_oem(const char* src, char* dst, uint32_t n) { return CharToOemBuffA(src, dst, n) != 0; }

int sys_multibyte_to_wide(uint32_t code_page, const char* src, int src_len, wchar16* dst, int dst_cap) {
  return MultiByteToWideChar(code_page, 0, src, src_len, reinterpret_cast<LPWSTR>(dst), dst_cap);
}

int sys_wide_to_multibyte(uint32_t code_page, const wchar16* src, int src_len, char* dst, int dst_cap) {
  return WideCharToMultiByte(code_page, 0, reinterpret_cast<LPCWSTR>(src), src_len, dst, dst_cap, nullptr, nullptr);
}

uint32_t sys_ansi_max_char_size() {
  CPINFO info;
  if (!GetCPInfo(CP_ACP, &info)) return 1;
  return info.MaxCharSize;
}

bool sys_is_lead_byte(uint8_t byte) { return IsDBCSLeadByte(byte) != 0; }

int sys_format(char* dst, const char* format, va_list args) { return wvsprintfA(dst, format, args); }

int sys_load_string(uint32_t id, char* dst, int dst_size) {
  return LoadStringA(GetModuleHandleA(nullptr), id, dst, dst_size);
}

void sys_exit_process(uint32_t code) {
  ExitProcess(code);
}

uint32_t sys_expand_environment(const char* src, char* dst, uint32_t size) {
  return ExpandEnvironmentStringsA(src, dst, size);
}

uint32_t sys_get_environment(const char* name, char* dst, uint32_t size) {
  return GetEnvironmentVariableA(name, dst, size);
}

bool sys_set_environment(const char* name, const char* value) { return SetEnvironmentVariableA(name, value) != 0; }
