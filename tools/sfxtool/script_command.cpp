// sfxtool script ARCHIVE: prints the installer script exactly as the module reads it from its own
// file (the same reader over the last 32,768 bytes: the last end record with a comment), to standard
// output byte for byte; the script's warnings go to standard error. Exit code 1 without a script.
#include <stdio.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <string>

#include "commands.h"
#include "console.h"
#include "script/script_text.h"
#include "script/settings.h"
#include "script_check.h"
#include "tool_file.h"

int script_command(int argc, char** argv) {
  if (argc != 1 || argv[0][0] == '-') return usage();
  std::string tail;
  if (!read_file_tail(wide_path(argv[0]), ScriptTailSize, &tail)) {
    fprintf(stderr, "Cannot open %s\n", argv[0]);
    return 6;
  }
  take_script_comment(reinterpret_cast<const uint8_t*>(tail.data()), static_cast<uint32_t>(tail.size()));
  if (!sfx_settings.script_text) {
    fprintf(stderr, "%s: no installer script (the archive has no comment)\n", argv[0]);
    return 1;
  }
  std::string script(sfx_settings.script_text, sfx_settings.script_length);
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the script's own line breaks, not the console's
#endif
  fwrite(script.data(), 1, script.size(), stdout);
  fflush(stdout);
  for (const ScriptIssue& issue : check_script(script))
    fprintf(stderr, "%s:%u: warning: %s\n", argv[0], issue.line, issue.text.c_str());
  return 0;
}
