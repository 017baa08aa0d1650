// Finding the ZIP directory inside the archive file and positioning at local headers.
//
// archive_prefix is the signed count of bytes in front of the ZIP data: end position of the end
// record minus where the directory says it ends. It is 0 for an archive whose offsets count from
// the file's first byte (zip -A) and the size of the module for one appended unchanged.
#pragma once

#include <stdint.h>

#include "zip/archive_entry.h"
#include "zip/engine_status.h"

enum : uint32_t { EndSearchLimit = 66000 };

// Backwards over the last `limit` bytes; the highest match wins. True with the match in *position.
bool search_signature_backward(uint64_t limit, uint32_t signature, uint32_t record_length, int64_t* position);
// Ok; CannotOpen when there is no record; UnexpectedEnd when the record is cut short.
EngineStatus find_end_record(uint64_t limit);         // message 120 when not found
EngineStatus find_zip64_end_record(uint64_t limit);  // no message
// The status of the whole archive; runs the walk (zip/walk.h).
EngineStatus open_archive();
// True when the input is positioned after the local signature; false to pass over the member.
// `status` is the walk's, set to DataError or BadArchive on the corrections; `saved_prefix` is the
// walk's.
bool seek_local_header(const ArchiveEntry* entry, bool first_member, EngineStatus* status, int64_t* saved_prefix);
