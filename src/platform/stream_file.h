// The minimal file object with stdio-like modes and 32-bit positions: no messages, no table.
// Output files of extraction use stream_open(..., "wb", ...); the module file is read with
// stream_open_ansi(name, "rb"). Every handle carries the sequential-scan hint.
#pragma once

#include <stdint.h>

#include "platform/file_result.h"
#include "platform/seek_origin.h"
#include "platform/sys.h"

// A heap object (mem_alloc) that exists only while the file is open.
struct StreamFile {
  SysHandle handle;
};

// Mode "r...": read (read and write for "r+"), the file must exist, others may read (and write
// with `shared`). Any other mode: write, CREATE_ALWAYS, others may read. Name pair as for DiskFile.
StreamFile* stream_open(const char* name, const wchar16* name_wide, const char* mode, bool shared);
// CreateFileA only: read for "r" without "+", else write; CREATE_ALWAYS for "w...", else the file
// must exist; others may read.
StreamFile* stream_open_ansi(const char* name, const char* mode);
// Whole items transferred (one system call of item_size x count bytes); 0 on failure.
uint32_t stream_read(void* buffer, uint32_t item_size, uint32_t count, StreamFile* file);
uint32_t stream_write(const void* buffer, uint32_t item_size, uint32_t count, StreamFile* file);
FileResult stream_seek(StreamFile* file, int32_t offset, SeekOrigin origin);
uint32_t stream_tell(StreamFile* file);                                // 0xFFFFFFFF on failure
SysHandle stream_handle(StreamFile* file);
FileResult stream_close(StreamFile* file);  // Failed also for null. Frees the object.
