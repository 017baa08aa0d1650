// The whole extraction engine over an archive file made from the input: no crash, hang or leak,
// and nothing written beside the destination folder. The writes of one run are limited to 1 MiB
// through the stand-in's full-disk switch, which also exercises the write-failure path. A fatal
// exit (a missing volume of a "split" archive) comes back here through finish_after_fatal.
#include <setjmp.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.h"
#include "host_seam.h"
#include "platform/exit_status.h"
#include "platform/str.h"
#include "zip/engine.h"
#include "zip/frontend.h"
#include "zip/selection.h"
#include "zip/stop_state.h"

namespace fs = std::filesystem;

static std::string root;
static jmp_buf fatal_return;

static void answer_yes(char* answer, char*, uint64_t, uint32_t) { *answer = ReplaceYes; }
static bool give_password(int32_t, const char*, char* out, uint32_t capacity) {
  str_copy_safe(out, "pw", capacity);
  return true;
}
static void back_from_fatal() { longjmp(fatal_return, 1); }

static void make_writable(const fs::path& p) {
  std::error_code ec;
  fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
  if (fs::is_directory(p, ec) && !fs::is_symlink(p, ec))
    for (auto& child : fs::directory_iterator(p, ec)) make_writable(child.path());
}

static void setup() {
  std::string pattern = (fs::temp_directory_path() / "sfxengine_XXXXXX").string();
  char* made = mkdtemp(&pattern[0]);
  FUZZ_CHECK(made != nullptr);
  root = made;
  selection_init();
  pattern_add_name(selection_lists.include_masks, "*");
  frontend.ask_replace = answer_yes;
  frontend.ask_password = give_password;
  frontend.finish_after_fatal = back_from_fatal;
  str_copy_safe(engine_options.archive_path, (root + "/a.zip").c_str(), sizeof engine_options.archive_path);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (root.empty()) setup();
  if (size > 200000) return 0;
  {
    std::ofstream out(root + "/a.zip", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::path dest = fs::path(root) / "dest";
  std::error_code ec;
  fs::create_directories(dest, ec);
  fs::path saved = fs::current_path();
  fs::current_path(dest);
  stop_state = StopRunning;
  reset_exit_status();
  host_fail_writes_after(1 << 20);
  if (setjmp(fatal_return) == 0) {
    engine_run();
  } else {
    engine_release();
  }
  host_fail_writes_after(-1);
  fs::current_path(saved);
  for (auto& entry : fs::directory_iterator(root)) {
    std::string leaf = entry.path().filename().string();
    FUZZ_CHECK(leaf == "a.zip" || leaf == "dest");  // nothing written outside the destination
  }
  make_writable(dest);
  fs::remove_all(dest, ec);
  return 0;
}
