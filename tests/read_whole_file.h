// Reading a whole file into memory, for the tests, the fuzz replays and the fuzz targets alike.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>

// Replaces *out by the file's bytes (`Bytes` is std::string or std::vector<uint8_t>). False, with
// *out holding what was read, when the file cannot be opened or a read fails.
template <typename Bytes>
bool read_whole_file(const std::string& path, Bytes* out) {
  out->clear();
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

// The bytes of a file, empty when it cannot be read.
template <typename Bytes>
Bytes whole_file(const std::string& path) {
  Bytes data;
  read_whole_file(path, &data);
  return data;
}
