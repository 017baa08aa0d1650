// The elevated second instance that the destination check started, and the wait for it.
#pragma once

#include <stdint.h>
#include <windows.h>

// The second instance's process, or null.
extern HANDLE elevated_child;

// Waits for the second instance (messages are dropped meanwhile, not dispatched), closes its
// handle and gives its exit code. False when none was started.
bool wait_elevated_child(uint32_t* code);
