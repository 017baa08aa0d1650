// The extraction engine's entry. Before a run the caller fills engine_options and the include
// list of the selection (the module: the single mask "*") and makes the destination the current
// directory. The run reports through the information log (zip/info_log.h) and the front end's
// questions (zip/frontend.h), records its exit code (platform/exit_status.h) and returns its status.
#pragma once

#include <stdint.h>

#include "zip/engine_state.h"
#include "zip/engine_status.h"

EngineStatus engine_run();
// Zeroes engine_state and installs the password callback.
void engine_reset();
// Frees every block the engine holds and deletes an output file still being written. engine_run
// does this itself on its way out; the fatal path calls it for a run that never returns.
void engine_release();
