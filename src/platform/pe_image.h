// The signed part of a Windows executable file. An Authenticode signature covers the file except
// its checksum, the certificate-table entry of the data directory and the certificate table itself,
// which the signing tool appends at the end and whose file offset that entry holds. Bytes at or
// after that offset can be changed without invalidating the signature, so whatever the module
// reads from its own file (the appended archive, the script in its comment, the translation block)
// must come from the bytes before it.
#pragma once

#include <stdint.h>

// Reads `count` bytes at file offset `offset` (always inside the file); false when it cannot.
typedef bool (*ImageRead)(void* context, uint64_t offset, uint8_t* buffer, uint32_t count);

// The length of the file's part before its certificate table: the table's file offset when the file
// is a PE image (PE32 or PE32+) with a non-empty certificate-table entry (data directory 4) that
// starts inside the file; `file_size` for any other file, including one whose headers are cut short
// or cannot be read.
uint64_t signed_content_length(ImageRead read, void* context, uint64_t file_size);
