// The error messages that the file layer and the engine raise, and the messages of the fatal exit
// (platform/fatal.h, included here for the engine's own fatal calls).
#pragma once

#include <stdint.h>

#include "platform/fatal.h"

void report_no_memory();  // "Not enough memory", shown even after a stop
// The file `name` could not be opened, created, read or written.
void report_open_error(const char* name);
void report_create_error(const char* name);
void report_read_error(const char* name);
void report_write_error(const char* name);

// Installs the messages above and the front end's finish (frontend.finish_after_fatal) on the fatal
// path of platform/fatal.h. The engine does so at the start of every run; a program that reaches the
// file layer's fatal path before its first run calls it itself. Calling it again changes nothing.
void install_fatal_reporting();
