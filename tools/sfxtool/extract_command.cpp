// sfxtool x ARCHIVE [DEST] [-pPASSWORD] [-y | -n]
//
// ARCHIVE is a ZIP file or a module with an appended ZIP (offsets adjusted or not); DEST (default:
// the current folder) is created when missing and becomes the current folder, as the module does
// before it extracts. The engine's log lines go to standard error, one a line. An existing file is
// replaced with -y, kept with -n, otherwise the replace question is asked on the console; the
// password comes from -p or is asked on the console without echo. The exit code is the module's:
// the engine status mapped to an exit code, 255 when the user cancelled, 2 after a fatal read error.
#include <string.h>

#include "platform/exit_status.h"
#include "commands.h"
#include "console.h"
#include "engine_run.h"
#include "zip/engine.h"

int extract_command(int argc, char** argv) {
  ConsoleAnswers& tool = console_answers;
  const char* archive = nullptr;
  const char* dest = nullptr;
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    if ((a[0] == '-') && (a[1] == 'p' || a[1] == 'P')) {
      tool.password = a + 2;
    } else if (strcmp(a, "-y") == 0 || strcmp(a, "-Y") == 0) {
      tool.overwrite_all = true;
    } else if (strcmp(a, "-n") == 0 || strcmp(a, "-N") == 0) {
      tool.skip_existing = true;
    } else if (a[0] == '-' && a[1]) {
      return usage();
    } else if (!archive) {
      archive = a;
    } else if (!dest) {
      dest = a;
    } else {
      return usage();
    }
  }
  if (!archive || (tool.overwrite_all && tool.skip_existing)) return usage();
  EngineRun run;
  engine_run_prepare(&run, archive, "Extracting");
  if (dest && !enter_destination(dest)) return OpenFailure;
  return static_cast<int>(engine_run_finish(&run));
}
