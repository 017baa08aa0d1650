// Finding the ZIP directory inside the archive file and positioning at local headers.
//
// archive_prefix is the signed count of bytes in front of the ZIP data: end position of the end
// record minus where the directory says it ends. It is 0 for an archive whose offsets count from
// the file's first byte (zip -A) and the size of the module for one appended unchanged.
// Results of the searches: 0 found, 2 not found, 51 the record was cut short.
#pragma once

#include <stdint.h>

#include "zip/archive_entry.h"

enum : uint32_t { EndSearchLimit = 66000 };

// Backwards over the last `limit` bytes; the highest match wins. *position receives the match.
int32_t search_signature_backward(uint64_t limit, const uint8_t* signature, uint32_t record_length,
                                  int64_t* position);
int32_t find_end_record(uint64_t limit);         // message 120 when not found
int32_t find_zip64_end_record(uint64_t limit);  // no message
// The EngineStatus of the whole archive; runs the walk (zip/walk.h).
int32_t open_archive();
// True when the input is positioned after the local signature; false to pass over the member.
// `status` is the walk's, set to 2 or 3 on the corrections; `saved_prefix` is the walk's.
bool seek_local_header(const ArchiveEntry* entry, bool first_member, int32_t* status, int64_t* saved_prefix);
