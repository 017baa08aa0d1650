#include "script/actions.h"

ScriptActions script_actions;
