// The first step of Install: the destination is made, entered and probed for writing; a folder
// denied for lack of rights leads to the elevated restart.
#pragma once

#include "script/install_steps.h"

// DestinationUsable: the destination (in temporary mode a new folder, possibly with another
// number, whose name then goes into the folder box) is the current directory. DestinationEnded:
// the start dialog was ended with 0, either after starting the elevated instance (elevated_child)
// or after the message that the folder is not accessible (exit code 1, one error counted).
DestinationCheck check_destination(ScriptWindow dialog, const char* destination);
