/*
 * Defines the command table and the dialog handle, both null at first.
 */
#include "script/actions.h"

ScriptActions script_actions;

ScriptWindow main_dialog;
