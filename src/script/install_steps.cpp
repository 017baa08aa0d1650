/*
 * Defines the shared step table, whose pointers all start out null.
 */
#include "script/install_steps.h"

InstallSteps install_steps;
