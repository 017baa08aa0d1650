/*
 * Holds the process's one hook table, zero-initialised so hooks start out null.
 */
#include "app/frontend.h"

Frontend frontend;
