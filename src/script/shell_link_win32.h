// Writing a shortcut (.lnk) file through the shell-link object.
#pragma once

// Saves a shortcut at `link` (full path) to `target` (full path), working folder the target's
// folder. `description`, `icon` (index 0) and `arguments` may be null. True when the file was saved.
bool create_shell_link(const char* target, const char* link, const char* description, const char* icon,
                       const char* arguments);
