// GETPASSWORD1: the password of an encrypted member.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "script/settings.h"

// What the password field held at OK, at most 127 characters. Zeroed once it has been copied and
// again at the end of the process.
extern char typed_password[SettingsPasswordSize];

// Runs the dialog modally over `owner` for the member `name`. 1 after OK (the field's text is in
// typed_password), 0 after Cancel, -1 when the dialog could not be shown.
int32_t run_password_dialog(HWND owner, const char* name);
