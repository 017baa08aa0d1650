// Waiting for a started process without servicing the installer's windows.
#pragma once

#include <windows.h>

// Returns when `process` has ended (at once for a null handle). Meanwhile one pending message of
// the thread is taken off the queue and dropped every 10 ms, so that the queue cannot fill while
// nothing of the installer may run.
void wait_for_process(HANDLE process);
