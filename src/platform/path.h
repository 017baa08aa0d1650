// Stateless operations on 8-bit paths (ANSI code page) and a few on UTF-16 paths. "\" and "/" both
// separate components. Searches for separators and dots walk by characters (platform/dbcs.h), except
// where a comment says a plain byte search is meant. Paths hold at most 1,023 characters.
#pragma once

#include <stdint.h>

#include "platform/sys.h"

enum : uint32_t { PathCapacity = 1024 };  // bytes or units, terminator included

bool is_path_separator(uint32_t ch);
bool has_wildcards(const char* name, const wchar16* name_wide);
bool is_drive_path(const char* path);
char* path_root(const char* path, char* root);  // root needs PathCapacity bytes; returns root
char* point_to_name(const char* path);
wchar16* point_to_name_w(const wchar16* path);
char* last_char(const char* path);
char* get_ext(const char* path);
void set_ext(char* path, const char* ext);
void add_slash(char* path);
void folder_part(const char* path, char* out, uint32_t size);
void remove_name(char* path);
char* slashes_to_backslashes(char* src, char* dst, uint32_t size);
wchar16* wide_slashes_to_backslashes(wchar16* src, wchar16* dst, uint32_t size);
wchar16* to_wide_path(const char* name, const wchar16* name_wide, wchar16* out);  // out: PathCapacity units
const char* strip_unsafe_path(const char* name, char* out);
