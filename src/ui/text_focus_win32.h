// Read-only text areas (the start dialog's text and log, the license) keep their selection when
// the dialog gives them the focus. The dialog manager selects the whole text of a control that
// answers DLGC_HASSETSEL each time it focuses it, so a license or a finished log would open, and
// come back to the front, painted all highlighted.
#pragma once

#include <windows.h>

void keep_selection_on_focus(HWND control);
