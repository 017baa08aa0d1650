// The two rules of the Delete command that need no system call beyond file existence: the guard
// that keeps a wildcard from removing folders in the root of a drive or share, and the new name of
// a file that is in use.
#pragma once

#include <stdint.h>

#include "platform/path.h"

// True when the Delete command must stop at a folder it met: `current` (the destination) is the
// root of a drive or share (shorter than 4 characters, or not longer than its root with a
// backslash) and `value` holds "*" or "?".
bool delete_refuses_folder(const char* current, const char* value);

// Whether a Delete value names something inside the destination: no component of it leads to
// the parent folder. The value is appended to the destination, so a ".." would reach the folders
// above it.
bool delete_value_stays_inside(const char* value);

// "<path>.<n>.tmp" with the smallest n from 0 on that names nothing, into `out` (PathCapacity
// bytes). False when no such name fits.
bool locked_file_aside_name(const char* path, char* out);
