// The whole extraction engine over an archive file made from the input: no crash, hang or leak,
// nothing written beside the destination folder, and no run that ends with a non-zero exit code
// without a line in the log that says why. The files live in the stand-in's in-memory tree (the
// same rules as on disk, none of the system calls), so a run costs what the engine costs. The
// writes of one run are limited to 256 KiB (four output windows) through the stand-in's full-disk
// switch, which also exercises the write-failure path. A fatal exit (a missing volume of a "split"
// archive) comes back here through finish_after_fatal.
#include <setjmp.h>
#include <stdint.h>
#include <string.h>

#include "fuzz_check.h"
#include "host_seam.h"
#include "platform/exit_status.h"
#include "platform/str.h"
#include "platform/sys.h"
#include "zip/engine.h"
#include "zip/frontend.h"
#include "zip/info_log.h"
#include "zip/selection.h"
#include "zip/stop_state.h"

static bool ready;
static jmp_buf fatal_return;

static void answer_yes(char* answer, char*, uint64_t, uint32_t) { *answer = ReplaceYes; }
static bool give_password(int32_t, const char*, char* out, uint32_t capacity) {
  str_copy_safe(out, "pw", capacity);
  return true;
}
static void back_from_fatal() { longjmp(fatal_return, 1); }

static void setup() {
  host_use_memory_files(true);
  selection_init();
  pattern_add_name(selection_lists.include_masks, "*");
  frontend.ask_replace = answer_yes;
  frontend.ask_password = give_password;
  frontend.finish_after_fatal = back_from_fatal;
  str_copy_safe(engine_options.archive_path, "C:\\a.zip", sizeof engine_options.archive_path);
  ready = true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!ready) setup();
  if (size > 200000) return 0;
  SysHandle archive = sys_create_file_a("C:\\a.zip", SysGenericWrite, 0, SysCreateAlways, 0);
  uint32_t written = 0;
  FUZZ_CHECK(archive != SysInvalidHandle && sys_write_file(archive, data, static_cast<uint32_t>(size), &written));
  sys_close_handle(archive);
  FUZZ_CHECK(sys_create_directory_a("C:\\dest") && host_memory_enter("C:\\dest"));
  stop_state = StopRunning;
  reset_exit_status();
  int32_t errors_before = info_log.error_count;
  host_fail_writes_after(256 << 10);
  if (setjmp(fatal_return) == 0) {
    engine_run();
  } else {
    engine_release();
  }
  host_fail_writes_after(-1);
  // A run that ends badly says why.
  FUZZ_CHECK(exit_status.code == 0 || exit_status.code == 255 || info_log.error_count != errors_before);
  host_memory_enter("C:\\");
  SysFindDataA found;
  SysHandle search = sys_find_first_file_a("C:\\*", &found);
  for (bool more = search != SysInvalidHandle; more; more = sys_find_next_file_a(search, &found)) {
    const char* n = found.name;  // nothing written beside the destination
    FUZZ_CHECK(!strcmp(n, ".") || !strcmp(n, "..") || !strcmp(n, "a.zip") || !strcmp(n, "dest"));
  }
  if (search != SysInvalidHandle) sys_find_close(search);
  // Emptied within the run, so that every block of the run is freed before it ends (libFuzzer
  // checks for leaks, at a cost, after any run that does not).
  host_memory_reset();
  return 0;
}
