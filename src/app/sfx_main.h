// The module's main sequence: set-up, the start dialog, teardown, and the end of the process with
// the accumulated exit code.
#pragma once

[[noreturn]] void sfx_main();
