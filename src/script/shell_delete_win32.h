// Removing a folder with everything in it through the shell.
#pragma once

// The shell's delete operation on `path` (a full path), silent and without confirmation; nothing
// goes to the recycle bin. The shell may show its own message when something cannot be removed.
// True when the operation reported success.
bool shell_delete_tree(const char* path);
