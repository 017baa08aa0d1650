// The Windows installer actions: fills script_actions (script/actions.h) and install_steps
// (script/install_steps.h) with the implementations over the system's shell, registry and
// process calls, and the run-state hooks of script/action_hooks.h. Called once by the process
// entry, before the start dialog. Defined in app/, the layer that sees the run state.
#pragma once

void install_win32_actions();
