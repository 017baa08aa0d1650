// The module's load configuration. DependentLoadFlags (bytes 54-55; the toolchain's record calls the
// field Reserved1) makes the loader of Windows 10 1607 and later resolve the module's static imports
// from the system folder only, never from the installer's folder. The toolchain's linker does not
// point data directory 10 at this record: tools/load-config.py does that after the link.
#include <stddef.h>
#include <windows.h>

static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, Reserved1) == 54, "DependentLoadFlags at byte 54");

// Every field but the size and the flags stays 0: no security cookie, no SEH table, no heap settings.
extern "C" __attribute__((used)) const IMAGE_LOAD_CONFIG_DIRECTORY32 _load_config_used = {
    sizeof(IMAGE_LOAD_CONFIG_DIRECTORY32), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    LOAD_LIBRARY_SEARCH_SYSTEM32, 0, 0, 0, 0};
