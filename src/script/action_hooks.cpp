/*
 * Defines the shared hook table; static storage starts both hooks null.
 */
#include "script/action_hooks.h"

ActionHooks action_hooks;
