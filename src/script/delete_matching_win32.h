// The Delete command.
#pragma once

// Removes what `value` (relative to the current directory, wildcards allowed) matches: files, and
// folders with their contents. A file in use is moved aside to "<name>.<n>.tmp" and, on the NT
// family, removed at the next system start. In the root of a drive or share a wildcard value
// stops at the first folder it meets; a value leading above the current directory does nothing.
// Nothing is reported.
void delete_matching(const char* value);
