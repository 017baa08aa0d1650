// The window libraries the dialogs need beyond the imports: the two rich edit versions (either
// may be missing; the start dialog then keeps its plain edit), the common controls and the
// shell's allocator. Loaded from the system folder only.
#pragma once

#include <windows.h>

struct ControlLibraries {
  HMODULE riched32;
  HMODULE riched20;
};

void control_libraries_load(ControlLibraries* libraries);
void control_libraries_free(ControlLibraries* libraries);
