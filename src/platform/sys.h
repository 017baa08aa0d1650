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
