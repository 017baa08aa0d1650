/*
 * Runs the engine over one archive for a command and turns the result into an exit code.
 * engine_run_prepare must come first: it sets up the selection, the console front end and the
 * archive path, and counts the members and bytes that the progress line needs. engine_run_finish
 * then runs the engine and frees the selection, so each run needs its own prepare.
 */
#include "engine_run.h"

#include "platform/exit_status.h"
#include "platform/file_system.h"
#include "console.h"
#include "progress.h"
#include "tool_file.h"
#include "zip/engine.h"
#include "zip/report.h"
#include "zip/selection.h"
#include "zip_directory.h"

namespace {

bool file_read_at(void* context, uint64_t position, void* buffer, uint32_t count) {
  return static_cast<ToolFile*>(context)->read_at(position, buffer, count);
}

uint32_t members_total;

}  // namespace

bool archive_counts(const char* archive, uint32_t* members, uint64_t* size) {
  ToolFile file;
  *members = 0;
  *size = 0;
  // The size is that of the whole file and stays set even when the directory cannot be read; only
  // the member count is then 0.
  if (!file.open_read(wide_path(archive)) || !file.size(size)) return false;
  ByteSource source = {&file, content_length(&file, *size), file_read_at};
  ZipDirectory directory;
  std::string error;
  if (!read_zip_directory(source, &directory, &error)) return false;
  *members = static_cast<uint32_t>(directory.members.size());
  return true;
}

void engine_run_prepare(EngineRun* run, const char* archive, const char* verb) {
  run->verb = verb;
  selection_init();
  pattern_add_name(selection_lists.include_masks, "*");
  install_console_frontend();
  install_fatal_reporting();
  path_pair(archive, engine_options.archive_path, engine_options.archive_path_wide);
  // The result is ignored because the counts only feed the progress line.
  archive_counts(archive, &members_total, &console_answers.archive_bytes);
}

uint32_t engine_run_finish(EngineRun* run) {
  progress_start(run->verb, members_total, console_answers.archive_bytes);
  reset_exit_status();
  engine_run();
  progress_end();
  selection_destroy();
  // The engine ends a run on a folder with "Cannot open" and status 0 (the module's dialog has
  // said it); for a command line that is a failure to open.
  if (is_folder_attributes(get_attributes(engine_options.archive_path, engine_options.archive_path_wide)))
    return OpenFailure;
  return exit_status.code;
}
