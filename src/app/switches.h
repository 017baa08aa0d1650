// The module's command-line switches: /D<folder>, /P<password>, /S, /S1, /S2, /SP<parameters>, /EL.
//
// Letters ignore case and "-" works like "/". A value follows its letters without a separator; a
// value with spaces is quoted around the whole switch or after the letters ("-dC:\My Folder" and
// -d"C:\My Folder" are the same token). The elevated restart builds its command line in this syntax.
#pragma once

#include <stdint.h>

enum : uint32_t { SwitchTokenSize = 1024 };  // bytes, terminator included: tokens are cut at 1,023

// Reads the next token of a command line into `token` (SwitchTokenSize bytes) after skipping spaces
// and tabs. Returns the position behind the token, or null when only blanks were left. A token cut
// at 1,023 characters ends there; the rest of the word is the next token, read with quotes clear.
const char* read_command_token(const char* pos, char* token);

// Fills the switch fields of sfx_settings from the whole command line (the program path first,
// which is never taken for a switch). Unknown switches and other words are ignored.
void parse_switches(const char* command_line);
