// One run of the module's extraction engine from the command line (sfxtool x and t): the console
// front end, the include mask "*", the archive path and the progress line.
#pragma once

#include <stdint.h>

struct EngineRun {
  const char* verb;  // of the progress line
};

// Call before changing into the destination: the archive path is made absolute here.
void engine_run_prepare(EngineRun* run, const char* archive, const char* verb);
// Runs the engine in the current folder; returns the exit code the module would end with.
uint32_t engine_run_finish(EngineRun* run);

// Reads the archive's member count and size for the progress line; false when it has none.
bool archive_counts(const char* archive, uint32_t* members, uint64_t* size);
