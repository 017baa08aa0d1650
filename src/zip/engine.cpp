#include "zip/engine.h"

#include "platform/exit_status.h"
#include "platform/file_table.h"
#include "platform/mem.h"
#include "platform/str.h"
#include "platform/wstr.h"
#include "zip/archive_input.h"
#include "zip/info_log.h"
#include "zip/locate.h"
#include "zip/member.h"
#include "zip/password.h"
#include "zip/report.h"
#include "zip/stop_state.h"
#include "zip/walk.h"

EngineState engine_state;
EngineOptions engine_options;

void engine_reset() {
  EngineState& e = engine_state;
  mem_set(&e, 0, sizeof(e));
  e.entry = &e.spare_entry;
  e.password_prompt = engine_password_prompt;
  e.volume_index = -1;
  str_copy_safe(e.archive_path, engine_options.archive_path, PathCapacity);
  wstr_copy_n(e.archive_path_wide, engine_options.archive_path_wide, PathCapacity - 1);
  e.archive_path_wide[PathCapacity - 1] = 0;
}

void engine_release() {
  EngineState& e = engine_state;
  discard_output_file();
  if (e.walk) {
    walk_release(e.walk);
    e.walk = nullptr;
  }
  input_close_volume();
  inflater_release(&e.inflater);
  if (e.password_buffer) {
    mem_set(e.password_buffer, 0, PasswordBufferSize);
    mem_free(e.password_buffer);
    e.password_buffer = nullptr;
  }
  mem_set(&e.keys, 0, sizeof(e.keys));
  mem_set(&e.zip_aes, 0, sizeof(e.zip_aes));  // the AES key schedule and HMAC states of the last member
  mem_free(e.input_buffer);
  e.input_buffer = nullptr;
  mem_free(e.extra);
  e.extra = nullptr;
}

// While a run is in progress a fatal exit also removes the member file being written, which
// would otherwise stay behind cut short; then the files of the open-file table are closed.
static void (*outer_fatal_close)();
static void close_on_fatal() {
  discard_output_file();
  if (outer_fatal_close) {
    outer_fatal_close();
  } else {
    close_all_files();
  }
}

static EngineStatus process_archive() {
  EngineState& e = engine_state;
  EngineStatus status;
  e.input_buffer = static_cast<uint8_t*>(mem_alloc(InputBufferAllocation));
  if (!e.input_buffer) {
    report_no_memory();
    status = NoMemory;
  } else {
    mem_set(e.input_buffer, 0, InputBufferAllocation);
    e.read_pos = e.input_buffer;
    e.end_signature = EndRecordSignature;
    status = open_archive();
  }
  if (status == ArchiveIsFolder || status < 0) status = Ok;
  return status;
}

EngineStatus engine_run() {
  engine_reset();
  install_fatal_reporting();
  // A run left by a fatal exit that did not end the process (a test harness) leaves the hook in.
  if (fatal_close_files != close_on_fatal) outer_fatal_close = fatal_close_files;
  fatal_close_files = close_on_fatal;
  EngineStatus status = process_archive();
  engine_release();
  fatal_close_files = outer_fatal_close;
  if (stop_state != StopRunning) {
    record_exit_code(Cancelled);
  } else {
    ExitCode code = engine_status_to_exit_code(status);
    if (code != Clean) record_exit_code(code);
  }
  return status;
}
