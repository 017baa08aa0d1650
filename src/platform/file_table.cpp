#include "platform/file_table.h"

#include "platform/disk_file.h"
#include "platform/fatal.h"

DiskFile* open_file_table[OpenFileSlots];
uint32_t closing_all;

static void close_files_on_fatal() { close_all_files(); }

void register_open_file(DiskFile* file) {
  if (!fatal_close_files) fatal_close_files = close_files_on_fatal;
  DiskFile** free_slot = nullptr;
  for (uint32_t i = 0; i < OpenFileSlots; ++i) {
    if (open_file_table[i] == file) return;  // a file reopened without closing keeps its one slot
    if (!open_file_table[i] && !free_slot) free_slot = &open_file_table[i];
  }
  if (free_slot) *free_slot = file;
}

void unregister_open_file(DiskFile* file) {
  for (uint32_t i = 0; i < OpenFileSlots; ++i)
    if (open_file_table[i] == file) open_file_table[i] = nullptr;
}

bool close_all_files() {
  ++closing_all;
  bool all_closed = true;
  for (uint32_t i = 0; i < OpenFileSlots; ++i) {
    DiskFile* file = open_file_table[i];
    if (!file) continue;
    // Cleared first: no failure below may enter the fatal path again.
    file->report_errors = false;
    bool ok = file->is_new ? file->close_and_delete() : file->close();
    if (ok) {
      open_file_table[i] = nullptr;
    } else {
      all_closed = false;
    }
  }
  --closing_all;
  return all_closed;
}
