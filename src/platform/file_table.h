// The process-wide table of open DiskFiles, which the fatal exit closes.
//
// open() and create() put a file with a valid handle into the first empty slot; when all 256 are
// taken the file works but is not registered. close() empties the slot (a failed close during
// close_all_files keeps it). Single-threaded: touched only on the GUI thread.
#pragma once

#include <stdint.h>

class DiskFile;

enum : uint32_t { OpenFileSlots = 256 };

extern DiskFile* open_file_table[OpenFileSlots];
extern uint32_t closing_all;  // above 0 only while close_all_files runs

// Also installs close_all_files on the fatal path (platform/fatal.h) the first time.
void register_open_file(DiskFile* file);
void unregister_open_file(DiskFile* file);
// For each registered file in slot order: clears its `report_errors`, then close_and_delete() when
// it is new, else close(). True when every one succeeded; a success empties the slot.
bool close_all_files();
