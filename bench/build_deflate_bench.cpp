// build_deflate_bench FOLDER...: the members sfxtool build would compress, through zlib (the
// tool's compressor) and libdeflate, at the levels that matter: output size and speed, with the
// ratios of the same run against zlib level 9 (the tool's default).
//
// Every file under the folders is compressed as one member (raw Deflate), stored when that does not
// make it smaller, as the tool does. libdeflate compresses a member in one call and needs it whole
// in memory; zlib streams it.
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

namespace {

void collect(const std::string& path, std::vector<std::vector<unsigned char>>* files, size_t* total) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    DIR* d = opendir(path.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") collect(path + "/" + name, files, total);
    }
    closedir(d);
  } else if (S_ISREG(st.st_mode)) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return;
    std::vector<unsigned char> data(static_cast<size_t>(st.st_size));
    size_t n = data.empty() ? 0 : fread(data.data(), 1, data.size(), f);
    fclose(f);
    data.resize(n);
    *total += n;
    files->push_back(std::move(data));
  }
}

struct Result {
  size_t bytes;
  double seconds;
};

Result zlib_run(const std::vector<std::vector<unsigned char>>& files, int level) {
  auto start = std::chrono::steady_clock::now();
  size_t out = 0;
  std::vector<unsigned char> chunk(65536);
  for (const auto& f : files) {
    z_stream z = {};
    deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<unsigned char*>(f.data());
    z.avail_in = static_cast<uInt>(f.size());
    int r;
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      r = deflate(&z, Z_FINISH);
    } while (r == Z_OK);
    out += z.total_out < f.size() ? z.total_out : f.size();
    deflateEnd(&z);
  }
  return {out, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

Result libdeflate_run(const std::vector<std::vector<unsigned char>>& files, int level) {
  auto start = std::chrono::steady_clock::now();
  size_t out = 0;
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  std::vector<unsigned char> buffer;
  for (const auto& f : files) {
    buffer.resize(libdeflate_deflate_compress_bound(c, f.size()));
    size_t n = libdeflate_deflate_compress(c, f.data(), f.size(), buffer.data(), buffer.size());
    out += n && n < f.size() ? n : f.size();
  }
  libdeflate_free_compressor(c);
  return {out, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: build_deflate_bench FOLDER...\n");
    return 1;
  }
  std::vector<std::vector<unsigned char>> files;
  size_t total = 0;
  for (int i = 1; i < argc; ++i) collect(argv[i], &files, &total);
  if (total == 0) {
    fprintf(stderr, "no data\n");
    return 1;
  }
  printf("%zu files, %zu bytes\n", files.size(), total);
  Result base = zlib_run(files, 9);
  auto line = [&](const char* name, int level, Result r) {
    printf("%-10s %2d: %12zu bytes %6.2f%%  %7.1f MB/s  size x%.3f  time x%.2f (against zlib 9)\n", name, level,
           r.bytes, 100.0 * r.bytes / total, total / r.seconds / 1e6, static_cast<double>(r.bytes) / base.bytes,
           r.seconds / base.seconds);
  };
  line("zlib", 6, zlib_run(files, 6));
  line("zlib", 9, base);
  for (int level : {6, 9, 12}) line("libdeflate", level, libdeflate_run(files, level));
  return 0;
}
