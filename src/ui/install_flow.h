// The installation that the start dialog's Install runs, in its fixed order: the destination
// check, the saved path, the pre-setup programs and deletions, the extraction, the shortcuts and,
// only after a clean run, the setup programs. Portable: the dialog is reached through the two
// callbacks below, the actions through script_actions and install_steps.
#pragma once

#include <stdint.h>

#include "platform/sys.h"
#include "script/actions.h"

struct InstallWindow {
  // Empties the text area when nothing has been logged yet, and gives it the focus.
  void (*prepare_log)(ScriptWindow dialog);
  // Before the extraction (true): Browse, folder box and Install are disabled and the dialog
  // counts as extracting; afterwards (false) Install is enabled again.
  void (*set_extracting)(ScriptWindow dialog, bool extracting);
};

enum InstallOutcome : int32_t {
  InstallDialogEnded = 0,  // the destination check ended the dialog (elevated restart, refused folder)
  InstallRan = 1,          // the steps ran; error_count and stop_state tell how it went
};

// Runs the Install steps from the log's preparation to the setup programs for `destination` (the
// folder box's text), extracting the archive `archive` (the module itself; `archive_wide` may be
// empty).
InstallOutcome run_install(ScriptWindow dialog, const char* destination, const char* archive,
                           const wchar16* archive_wide, const InstallWindow& window);

// Extracts the archive `path` (with its UTF-16 form, may be empty) into the current directory and
// records the result in exit_status: a fresh CRC table and exit status, every member selected.
int32_t start_extraction(const char* path, const wchar16* wide_path);
