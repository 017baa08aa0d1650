// Temporary mode: the fresh folder under the user's temporary path, its question, and its removal
// at the end of the process.
//
// The folder is named when the start dialog is prepared but made only at Install, and made new:
// when a file or folder of that name exists by then (prepared by someone in the meantime), the
// next free number is taken, so that nothing is ever extracted into a folder this process did not
// make. Only the folder this process made is removed at the end.
#pragma once

#include "platform/path.h"
#include "script/actions.h"

// Names the folder, puts it into the start dialog's folder box and asks the TempMode question
// (unless the value is empty or the silent level came from a switch). No ends the start dialog
// with 1 after setting temp_declined and stop_state.
void prepare_temp_folder(ScriptWindow dialog, const char* value, const char* first_field, const char* second_field);

// Whether `destination` is the folder prepare_temp_folder named in temporary mode.
bool is_prepared_temp_folder(const char* destination);
// Makes a new folder under the prepared name or, when that name is taken, the next free number,
// and writes its path into `folder` (PathCapacity bytes). False, with the system's last error,
// when no new folder could be made.
bool create_temp_folder(char* folder);
// Records the current directory as the folder this process made (after it has been entered).
void note_temp_folder_entered();
// Forgets a made folder that is not used after all and removes it while it is still empty.
void discard_temp_folder(const char* folder);

// At the end of the process, in temporary mode: when the current directory is the folder this
// process made (and the question was not declined), leaves it and removes it with its contents.
void remove_temp_folder();
