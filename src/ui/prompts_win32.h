// The questions of the extraction engine as the module asks them (the front end's ask_replace and
// ask_password): answered by the script's Overwrite setting, an earlier answer for all files or a
// known password without a window, otherwise by REPLACEFILEDLG (and RENAMEDLG) or GETPASSWORD1,
// owned by the start dialog.
#pragma once

#include <stdint.h>

// Writes 'Y', 'N', 'R' (the name buffer, 1,024 bytes, then holds the new name) or 'C' (stop_state
// set) into `answer`; leaves it unwritten when the dialog could not be shown. "Yes to All" and
// "No to All" set overwrite_all and skip_existing for the rest of the run. Before a 'Y' the existing
// file's attributes are cleared, so that a read-only file can be replaced.
void prompt_ask_replace(char* answer, char* name, uint64_t size, uint32_t dos_date_time);
// The password for an encrypted member: the known one (the /P switch or the last accepted answer)
// without a question, else the dialog's. True when `output` (capacity bytes) holds a non-empty
// password, which then becomes the known one. Cancel empties the output and sets stop_state; an OK
// on an empty field gives false without stopping.
bool prompt_ask_password(int32_t mode, const char* member_name, char* output, uint32_t capacity);
