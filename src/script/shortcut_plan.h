// What a Shortcut command hands to the shell-link object and where the shortcut is saved.
//
// Fields: 0 kind (P Programs, S Start menu, T Startup, anything else the desktop), 1 target with
// optional arguments, 2 sub-folder of the kind's folder, 3 description, 4 shortcut name (its last
// component; ".lnk" added unless present), 5 icon file (index 0).
#pragma once

#include <stdint.h>

#include "platform/path.h"
#include "script/script_line.h"

// Shell folder ids (CSIDL values) of the four kinds.
enum ShortcutFolder : int32_t {
  ShortcutPrograms = 2,
  ShortcutStartup = 7,
  ShortcutStartMenu = 11,
  ShortcutDesktop = 16,
};

ShortcutFolder shortcut_folder_id(const char* kind);

struct ShortcutPlan {
  char target[PathCapacity];        // full path of what the shortcut points to
  char arguments[ScriptFieldSize];  // empty for none
  char icon[PathCapacity];          // full path, empty for the target's own icon
  char link[PathCapacity];          // full path of the .lnk file
  char link_folder[PathCapacity];   // the folder the shell is told about (the kind's, plus field 2)
};

// Splits field 1 into target and arguments: a quoted target ends at its closing quote; otherwise,
// when the whole field names nothing that exists, the target is the longest leading part ending
// before a space or "/" that names an existing file or folder, and the rest are the arguments.
// Relative names are relative to the current directory. `target` and `arguments` have
// ScriptFieldSize bytes.
void split_shortcut_target(const char* field, char* target, char* arguments);

// The whole plan, with `special_folder` the file-system path of the kind's folder. False when a
// path would not fit PathCapacity: such a shortcut cannot be made.
bool plan_shortcut(const char* const* fields, const char* special_folder, ShortcutPlan* plan);
