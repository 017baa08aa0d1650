// sfxtool t ARCHIVE [-pPASSWORD]: tests an installer or an archive. The module's engine extracts
// every member into a private temporary folder, which is removed afterwards, so every member is
// decoded and its CRC checked exactly as an installation would, with the engine's messages on
// standard error and the module's exit code; nothing is written anywhere else.
#include <stdio.h>
#include <string.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/exit_status.h"
#include "zip/frontend.h"
#include "commands.h"
#include "console.h"
#include "engine_run.h"
#include "folder_walk.h"
#include "tool_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The current folder, to return to before the temporary one is removed.
std::u16string current_folder() {
#ifdef _WIN32
  wchar_t path[PathCapacity];
  DWORD n = GetCurrentDirectoryW(PathCapacity, path);
  return n && n < PathCapacity ? std::u16string(reinterpret_cast<const char16_t*>(path), n) : std::u16string();
#else
  char path[4096];
  return getcwd(path, sizeof path) ? wide_of_utf8(path) : std::u16string();
#endif
}

void change_folder(const std::u16string& path) {
#ifdef _WIN32
  SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(path.c_str()));
#else
  if (chdir(utf8_of(path).c_str()) != 0) perror("chdir");
#endif
}

struct TestFolders {
  std::u16string back;
  std::u16string scratch;
};
TestFolders folders;

// A fatal error ends the process from inside the engine: the temporary folder goes first.
void remove_scratch() {
  change_folder(folders.back);
  if (!folders.scratch.empty()) remove_tree(folders.scratch);
  folders.scratch.clear();
}

}  // namespace

int test_command(int argc, char** argv) {
  ConsoleAnswers& tool = console_answers;
  const char* archive = nullptr;
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] == '-' && (a[1] == 'p' || a[1] == 'P')) {
      tool.password = a + 2;
    } else if (a[0] == '-' && a[1]) {
      return usage();
    } else if (!archive) {
      archive = a;
    } else {
      return usage();
    }
  }
  if (!archive) return usage();
  // Members of the same name are each decoded again.
  tool.overwrite_all = true;
  tool.quiet_members = true;
  EngineRun run;
  engine_run_prepare(&run, archive, "Testing");
  folders.back = current_folder();
  folders.scratch = make_temp_folder();
  if (folders.scratch.empty() || !enter_destination_wide(folders.scratch)) {
    fprintf(stderr, "Cannot create a temporary folder for the test\n");
    remove_scratch();
    return OpenFailure;
  }
  frontend.finish_after_fatal = remove_scratch;
  uint32_t code = engine_run_finish(&run);
  remove_scratch();
  if (code == Clean) {
    printf("%s: %u members tested, no errors\n", archive, tool.members_started);
  } else {
    fprintf(stderr, "%s: errors found (exit code %u)\n", archive, code);
  }
  return static_cast<int>(code);
}
