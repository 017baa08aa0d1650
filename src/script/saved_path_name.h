// Where a remembered destination lives: one REG_SZ value per script path under the current
// user's key of the module.
#pragma once

#include <stdint.h>

// Under HKEY_CURRENT_USER.
constexpr const char* SavedPathKey = "Software\\Velkar SFX";

// The value name for `path`: the path with every ":", "\" and "/" replaced by "%", so that a
// folder name can serve as a registry value name. `name` has room for SettingsPathSize bytes; a
// longer path is cut there.
void saved_path_value_name(char* name, const char* path);
