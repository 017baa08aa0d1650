// The Path command and the remembered destination (SavePath) over the registry.
#pragma once

#include "script/actions.h"

// Resolves the Path value, sets script_path, replaces the result by the remembered destination
// (SavePath) and fills the start dialog's folder box: its text, and its list with script_path and,
// when it differs, the remembered folder. Nothing when /D gave the destination.
void apply_path_command(ScriptWindow dialog, const char* value);
// SavePath only: replaces `path` (SettingsPathSize bytes) by the destination remembered for it.
void load_saved_path(char* path);
// SavePath only, with a script path: remembers `path` under the name of script_path.
void save_destination(const char* path);
