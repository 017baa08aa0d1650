/*
 * Runs an installation as a fixed sequence with the unpacking of the archive in the middle.
 * run_install calls the window callbacks and install steps where they are set and starts one
 * script pass per kind of action; start_extraction fills the shared engine_options and
 * selection_lists before engine_run. How the extraction went is read from stop_state and
 * info_log.error_count.
 */
#include "ui/install_flow.h"

#include "platform/exit_status.h"
#include "codec/crc32.h"
#include "platform/str.h"
#include "platform/wstr.h"
#include "script/install_steps.h"
#include "script/script_pass.h"
#include "script/settings.h"
#include "zip/info_log.h"
#include "zip/stop_state.h"
#include "zip/engine.h"
#include "zip/selection.h"

int32_t start_extraction(const char* path, const wchar16* wide_path) {
  crc32_build_table();
  reset_exit_status();
  EngineOptions& o = engine_options;
  str_copy_safe(o.archive_path, path, PathCapacity);
  o.archive_path_wide[0] = 0;
  if (wide_path) {
    // The terminator written into the last element bounds the string even when wide_path fills the
    // array.
    wstr_copy_n(o.archive_path_wide, wide_path, PathCapacity - 1);
    o.archive_path_wide[PathCapacity - 1] = 0;
  }
  o.update = sfx_settings.update_mode;
  o.freshen = sfx_settings.freshen_mode;
  // The lists are created while there is no include list yet; a later call reuses them.
  if (!selection_lists.include_masks) selection_init();
  pattern_add_name(selection_lists.include_masks, "*");
  return engine_run();
}

InstallOutcome run_install(ScriptWindow dialog, const char* destination, const char* archive,
                           const wchar16* archive_wide, const InstallWindow& window) {
  if (window.prepare_log) window.prepare_log(dialog);
  // A check that is not set counts as passed. The early return lies before set_extracting, so no
  // control has been disabled by then.
  if (install_steps.check_destination &&
      install_steps.check_destination(dialog, destination) == DestinationEnded)
    return InstallDialogEnded;
  if (sfx_settings.save_path && install_steps.save_destination) install_steps.save_destination(destination);
  if (window.set_extracting) window.set_extracting(dialog, true);
  run_script_pass(dialog, RunPresetup);
  run_script_pass(dialog, DeleteFiles);
  start_extraction(archive, archive_wide);
  // Shortcuts also after a cancelled or failed extraction; Setup only after a clean one. (An
  // elevated restart never gets here: the destination check has ended the dialog then.)
  run_script_pass(dialog, MakeShortcuts);
  if (stop_state == StopRunning && info_log.error_count == 0) run_script_pass(nullptr, RunSetup);
  if (window.set_extracting) window.set_extracting(dialog, false);
  return InstallRan;
}
