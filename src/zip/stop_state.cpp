/*
 * Holds the run's single stop state, zero-initialised and so StopRunning at start.
 */
#include "zip/stop_state.h"

int32_t stop_state;
