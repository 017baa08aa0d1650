// The run's stop state: the start dialog sets it, the engine, the decoder and the log read it
// between steps. It lives beside the engine so that the engine needs no window to see it.
#pragma once

#include <stdint.h>

enum StopState : int32_t { StopRunning = 0, StopRequested = 1, StopClosing = 2 };

extern int32_t stop_state;
