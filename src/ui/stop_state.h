// The start dialog's stop state, read by the engine, the decoder and the log between steps.
#pragma once

#include <stdint.h>

enum StopState : int32_t { StopRunning = 0, StopRequested = 1, StopClosing = 2 };

extern int32_t stop_state;
