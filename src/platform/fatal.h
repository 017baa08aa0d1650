// The fatal exit: a failure after which the run cannot go on ends the process with a given code,
// not with the accumulated one. The file layer raises it; its message, the closing of open files and
// the front end's last state come from the layers above through the hooks below, which they install
// (an empty hook is skipped, so a program without them still ends with the right code).
#pragma once

#include <stdint.h>

enum FatalError : uint32_t { FatalNoMemory, FatalReadError, FatalCloseError, FatalSeekError };

// Shows the message of `error` for the file `name` (null for FatalNoMemory); zip/report.h installs it.
extern void (*fatal_report)(FatalError error, const char* name);
// Runs after the exit code is recorded and before the front end finishes; the file table installs
// the closing of every open file here, and the engine the removal of the member it was writing.
extern void (*fatal_close_files)();
// Last step before the process ends: the front end's "Close" state; zip/report.h installs it.
extern void (*fatal_finish)();

// These never return.
[[noreturn]] void fatal_exit(uint32_t code);
[[noreturn]] void fatal_no_memory();
[[noreturn]] void fatal_read_error(const char* name);
[[noreturn]] void fatal_close_error(const char* name);
[[noreturn]] void fatal_seek_error(const char* name);
