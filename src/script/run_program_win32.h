// Setup and Presetup commands through the shell.
#pragma once

// Starts `command` (a ScriptValueSize buffer, changed in place) from the current directory.
// A Presetup program is always waited for, a Setup program only in temporary mode; the start
// dialog is hidden meanwhile. Nothing is reported: a command that cannot be started is retried once
// so that the system can show its own message, then dropped.
void run_program(char* command, bool is_presetup);
