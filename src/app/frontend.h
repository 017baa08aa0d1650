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
};

extern Frontend frontend;
