// The installer actions that the start dialog's Install sequence and the process teardown call
// directly (not from a script keyword). The Windows implementation installs them with
// install_win32_actions (script/actions_win32.h); tests install recorders. Every pointer may be
// null: a null step is skipped and answers as a destination that is usable as it stands.
#pragma once

#include <stdint.h>

#include "script/actions.h"

enum DestinationCheck : int32_t {
  DestinationUsable = 0,  // the destination is now the current directory; Install goes on
  DestinationEnded = 1,   // the start dialog was told to end (elevated restart or refused folder)
};

struct InstallSteps {
  // First Install step: make the folder, enter it, probe it, restart elevated when denied.
  DestinationCheck (*check_destination)(ScriptWindow dialog, const char* destination);
  // Replaces `path` (1,024 bytes) by the remembered destination when there is one.
  void (*load_saved_path)(char* path);
  // Writes the remembered destination (SavePath).
  void (*save_destination)(const char* path);
  // Teardown: removes the current directory when it is a temporary folder this process made.
  void (*remove_temp_folder)();
  // Teardown: waits for the elevated second instance, if one was started. Returns true and its
  // exit code in `code` when there was one. A first instance that recorded no code of its own ends
  // with the child's: the caller waits for the first instance, and a failed elevated installation
  // must not be reported to it as success.
  bool (*wait_elevated_child)(uint32_t* code);
};

extern InstallSteps install_steps;
