/*
 * Defines install_win32_actions with an empty body, so calling it changes nothing.
 */
#include "script/actions_win32.h"

#include "script/actions.h"
#include "script/install_steps.h"

void install_win32_actions() {}
