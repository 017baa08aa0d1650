// The destination a Path command names. The value's environment variables are already expanded.
//
//   .\name          name, relative to the process's current directory
//   \..., \\s\s\... and X:...   as written (rooted, network and drive paths)
//   anything else   the program-files folder, a backslash, and the value
//
// A leading double quote is dropped, and a closing one at the very end of the result too.
#pragma once

#include <stdint.h>

// Reads the system's program-files folder into `folder` (SettingsPathSize bytes); leaves it empty
// when the system has none. Only called for a value that needs it.
typedef void (*ProgramFilesReader)(char* folder);

// Writes the destination into `destination` (SettingsPathSize bytes). False, with nothing
// written, for a value of 1,024 characters or more (after its opening quote), which is ignored.
bool resolve_path_value(const char* value, ProgramFilesReader read_program_files, char* destination);
