/*
 * Static storage leaves every operation null until a front end is installed.
 */
#include "zip/frontend.h"

Frontend frontend;
