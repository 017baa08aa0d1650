// The error messages that the file layer and the engine raise, and the fatal exit.
#pragma once

#include <stdint.h>

bool ask_retry_read(const char* name);  // always false: a failed read is never retried
void report_no_memory();                // "Not enough memory", shown even after a stop
void report_open_error(const char* archive, const char* name);
void report_create_error(const char* archive, const char* name);
void report_read_error(const char* archive, const char* name);
void report_write_error(const char* archive, const char* name);

// These never return. The process ends with the given code, not with the accumulated one.
[[noreturn]] void fatal_exit(uint32_t code);
[[noreturn]] void fatal_no_memory();
[[noreturn]] void fatal_read_error(const char* name);
[[noreturn]] void fatal_close_error(const char* name);
[[noreturn]] void fatal_seek_error(const char* name);

// Runs on the fatal path after the exit code is recorded and before the dialog is finished; the
// file layer installs the closing of every open file here.
extern void (*fatal_close_files)();
