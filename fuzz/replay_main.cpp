// Replays fuzz inputs without libFuzzer: every file named on the command line, or every file in a
// named folder, goes once through LLVMFuzzerTestOneInput. Used by the test suite to keep the corpus
// passing in every build, and by hand to reproduce a crash (`replay_x crash-file`).
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "read_whole_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static bool run_file(const std::string& path) {
  std::vector<uint8_t> data;
  if (!read_whole_file(path, &data)) {
    fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  LLVMFuzzerTestOneInput(data.data(), data.size());
  return true;
}

int main(int argc, char** argv) {
  int files = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    struct stat st;
    if (stat(argv[i], &st) != 0) {
      fprintf(stderr, "missing %s\n", argv[i]);
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      DIR* dir = opendir(argv[i]);
      while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        ok = run_file(std::string(argv[i]) + "/" + e->d_name) && ok;
        ++files;
      }
      closedir(dir);
    } else {
      ok = run_file(argv[i]) && ok;
      ++files;
    }
  }
  printf("replayed %d inputs\n", files);
  return ok && files > 0 ? 0 : 1;
}
