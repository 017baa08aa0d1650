// The Windows installer actions: fills script_actions (script/actions.h) and install_steps
// (script/install_steps.h) with the implementations over the system's shell, registry and
// process calls. Called once by the process entry, before the start dialog.
#pragma once

void install_win32_actions();
