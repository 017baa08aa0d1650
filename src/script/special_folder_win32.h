// File-system paths of the shell's special folders.
#pragma once

// Writes the path of the folder with shell id `folder_id` (a CSIDL value) into `path` (at least
// MAX_PATH bytes); empty when the shell has no such folder or it is not in the file system.
void special_folder_path(char* path, int folder_id);
