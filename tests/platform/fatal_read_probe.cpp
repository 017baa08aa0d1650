// Helper of the fatal-rule test: makes one registered DiskFile fail in the way argv[2] names and
// must never get past it. argv[1] is a folder holding source.bin; fresh.tmp is created there and
// is to be gone after the fatal exit. Mode "none" ends normally with 0, keeping fresh.tmp.
#include <stdio.h>
#include <string.h>

#include "platform/disk_file.h"

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  char fresh_name[1024], source_name[1024];
  snprintf(fresh_name, sizeof(fresh_name), "%s\\fresh.tmp", argv[1]);
  snprintf(source_name, sizeof(source_name), "%s\\source.bin", argv[1]);
  DiskFile fresh_file, source_file;  // the fatal exit ends the process without destroying them
  DiskFile* fresh = &fresh_file;
  DiskFile* source = &source_file;
  if (!fresh->create(fresh_name, nullptr, false)) return 101;
  if (!source->open(source_name, nullptr, false, false)) return 102;
  const char* mode = argv[2];
  char buffer[16];
  if (strcmp(mode, "read") == 0) {
    sys_close_handle(source->handle);  // the handle goes bad under the registered file
    source->read(buffer, sizeof(buffer));
  } else if (strcmp(mode, "closed-read") == 0) {
    source->close();
    source->read(buffer, sizeof(buffer));
  } else if (strcmp(mode, "seek") == 0) {
    source->seek(-11, SeekOrigin::End);  // before the start of the 10-byte file
  } else if (strcmp(mode, "close") == 0) {
    sys_close_handle(source->handle);
    source->close();
  } else {
    if (!fresh->close()) return 103;
    return 0;
  }
  return 104;  // not reached: each failure above is fatal
}
