// The progress line of long builds and extractions: one line on standard error, rewritten in place
// at most ten times a second, only when standard error is a terminal. Any other output clears it
// first (progress_clear), so log lines and the line never mix.
#pragma once

#include <stdint.h>

// `verb` ("Building", "Extracting", "Testing") stays referenced until progress_end. A total of 0
// leaves that count out of the line.
void progress_start(const char* verb, uint32_t members_total, uint64_t bytes_total);
void progress_update(uint32_t members_done, uint64_t bytes_done);
void progress_clear();
void progress_end();
// Whether standard error is a terminal (the line is shown at all).
bool progress_on_terminal();
