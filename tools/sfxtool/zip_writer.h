// Writing the ZIP part of an installer: members compressed from files (raw Deflate, or stored
// when that does not make them smaller; libdeflate where the tool is built with it, for members
// up to 256 MB, zlib otherwise), folder members, members taken over unchanged from
// another archive, then the central directory and the end record with the script as its comment.
//
// Stored offsets count from the first byte of the output file (the module's), so the engine
// finds every member without an offset correction. Members are written the way the engine reads
// them back: MS-DOS host (external attributes = the file's attributes), MS-DOS local time,
// UTF-8 flag (bit 11) on names that are not plain ASCII, "/" separators, folders as "name/" with
// the folder attribute. Zip64 records appear only when a size, an offset or the member count
// needs them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tool_file.h"
#include "zip_directory.h"

struct ZipWriter {
  ToolFile* out;
  int level;  // 0 stores every file, 1..9 as zlib's levels; 9 is libdeflate's 12 where it is used
  std::vector<uint8_t> central;
  uint64_t count;
  std::string error;  // set by the first failure
  // Called after every 64 KB of input with the bytes of the current file read so far.
  void (*on_bytes)(uint64_t file_bytes_done);
};

void zip_writer_init(ZipWriter* w, ToolFile* out, int level);
bool zip_add_folder(ZipWriter* w, const std::string& name_utf8, uint32_t dos_time, uint32_t attributes);
bool zip_add_file(ZipWriter* w, const std::string& name_utf8, uint32_t dos_time, uint32_t attributes,
                  ToolFile* input);
// Copies the members of `source` (the whole range from the first local header to the central
// directory, data descriptors and all) and their central headers with the offsets moved.
bool zip_add_archive(ZipWriter* w, ToolFile* source_file, const ZipDirectory& source);
// Central directory, Zip64 end records when needed, end record and `comment` (at most 65,535 bytes).
bool zip_finish(ZipWriter* w, const std::string& comment);

// MS-DOS date-time (local time) of a UTC FILETIME; times before 1980 become 1980-01-01 00:00:00
// and times after 2107 become 2107-12-31 23:59:58, the ends of what the format holds.
uint32_t dos_time_of(uint64_t utc_file_time);
