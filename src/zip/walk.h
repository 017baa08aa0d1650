// The walk over the central directory: central headers are read in batches of 64 (a split archive
// in one batch of all its members), each selected and supported member is kept, and then the
// batch is extracted member by member before the input returns to the directory.
#pragma once

#include <stdint.h>

#include "zip/archive_entry.h"
#include "zip/engine_status.h"
#include "zip/pattern_list.h"

enum : uint32_t { BatchSize = 64, InitialEntryCapacity = 64 };

// The bytes one member takes in its volume file, from its local header to the end of its data.
struct MemberSpan {
  int64_t volume;
  uint64_t start, end;
};

// Local to one walk; engine_state.walk points at it while it runs, so that engine_release can free
// its blocks on every way out.
struct WalkData {
  ArchiveEntry* entries;
  uint32_t entry_capacity;
  PatternList names;    // each kept member's stored name, in entry order
  PatternList folders;  // folder members handled, 8-bit and wide names
  uint32_t* folder_times;  // MS-DOS date-time per folder, same order
  uint32_t folder_count, folder_capacity;
  MemberSpan* spans;  // of the members reached so far, sorted by volume and start, disjoint
  uint32_t span_count, span_capacity;
  EngineStatus status;
  uint64_t headers_read;
  uint32_t batch_number;
  uint32_t batch_count;
  int64_t last_begun;  // global index of the last member whose extraction began, -1 before
  uint32_t refused;
  uint32_t wrong_password;
  int64_t saved_prefix;
  bool foreign_end;
  bool directory_done;
};

// Called by open_archive with the input at the central directory; returns the walk's status.
EngineStatus walk_central_directory();
// Frees the walk's blocks (idempotent).
void walk_release(WalkData* walk);
