// The window side as the portable code sees it: the few operations that only a user interface can
// do. The module's dialogs install one implementation, the command-line tool another, tests a third
// that records what happened. Every pointer may be null; a null operation does nothing and answers
// the way a silent run would.
//
// This is the only way the engine, the script passes and the error reporting reach a window, so it
// grows with them: extraction prompts and progress come with the engine, script actions with the
// action layer (script/actions.h).
#pragma once

#include <stdint.h>

struct Frontend {
  // Appends one line to the information log; `error` lines are the bold dark-red ones.
  void (*log_append)(bool error, const char* text);
  // Dispatches at most one pending window message without waiting.
  void (*pump_one_message)();
  // Shows the progress bar position, 0..100.
  void (*show_progress)(uint32_t percent);
  // After a fatal error: turns the start dialog into its "Close" state, waits until the user has
  // closed it and removes the temporary folder. Returns when the process may end.
  void (*finish_after_fatal)();

  // --- Questions of the extraction engine ------------------------------------------------------
  // An existing file may be replaced. `name` is the member's display name in an editable buffer
  // of 1,024 bytes; size and MS-DOS date-time (date in the high half) describe the member. Writes
  // the answer letter into `answer`: ReplaceYes, ReplaceNo, ReplaceRename (the buffer then holds
  // the new name) or ReplaceCancel (after setting stop_state). The answers for all files ("Yes to
  // All", "No to All") are kept by the implementation, which answers Yes or No from then on. An
  // unwritten slot means the question could not be asked.
  void (*ask_replace)(char* answer, char* name, uint64_t size, uint32_t dos_date_time);
  // The password of an encrypted member (mode 1), at most `capacity` bytes with terminator. True
  // when a non-empty password is in `output`; a cancelled question also sets stop_state.
  bool (*ask_password)(int32_t mode, const char* member_name, char* output, uint32_t capacity);
};

enum ReplaceAnswer : char { ReplaceYes = 'Y', ReplaceNo = 'N', ReplaceRename = 'R', ReplaceCancel = 'C' };

extern Frontend frontend;
