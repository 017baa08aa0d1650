// What a Setup or Presetup command starts: the split of the command into program and parameters
// and the choices made before the shell is asked.
//
// The program name ends at the first space outside quotes, or before a "/" that follows it
// directly (setup.exe/S is setup.exe with /S); a quoted part may hold spaces. The parameters are
// the rest. A ".inf" file is started with the verb "Install".
#pragma once

#include <stdint.h>

#include "platform/path.h"

enum : uint32_t { ProgramCommandLimit = 1014 };  // a command this long or longer is not run

struct ProgramLaunch {
  char file[PathCapacity];        // the program or document, its full path when it exists
  char raw_file[PathCapacity];    // the command from its first character up to the name's end
  const char* parameters;         // null for none; points into the command or at setup_params
  bool install_verb;              // ".inf": verb "Install", else the default verb
};

// Fills `launch` from `command` (changed in place: the closing quote of a quoted name becomes a
// space). For a Setup command a non-empty `setup_params` replaces the command's own parameters.
// False when the command is not to be run: too long, empty, or a Presetup program that exists
// neither under its name nor with ".exe" added.
bool plan_program_launch(char* command, bool is_presetup, const char* setup_params, ProgramLaunch* launch);
