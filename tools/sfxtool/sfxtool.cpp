// sfxtool: the module's extraction engine behind a command line, for scripts, for unpacking a
// module's archive on another system and for black-box checks of the engine.
//
//   sfxtool x ARCHIVE [DEST] [-pPASSWORD] [-y | -n]
//
// ARCHIVE is a ZIP file or a module with an appended ZIP (offsets adjusted or not); DEST (default:
// the current folder) is created when missing and becomes the current folder, as the module does
// before it extracts. The engine's log lines go to standard error, one a line. An existing file is
// replaced with -y, kept with -n, otherwise the replace question is asked on the console; the
// password comes from -p or is asked on the console without echo. The exit code is the module's:
// the engine status mapped to an exit code, 255 when the user cancelled, 2 after a fatal read error.
#include <stdio.h>
#include <string.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#include <direct.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include "platform/codepage.h"
#include "platform/dbcs.h"
#include "platform/exit_status.h"
#include "platform/file_system.h"
#include "platform/str.h"
#include "platform/wstr.h"
#include "zip/engine.h"
#include "zip/frontend.h"
#include "zip/report.h"
#include "zip/selection.h"
#include "zip/stop_state.h"

namespace {

struct ToolState {
  bool overwrite_all;
  bool skip_existing;
  std::string password;  // -p, or the last one typed
};
ToolState tool;

void print_line(bool error, const char* text) {
  (void)error;
  fprintf(stderr, "%s\n", text);
  fflush(stderr);
}

// One line from the console without its line break; false at the end of the input.
bool read_line(std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c != '\r') line->push_back(static_cast<char>(c));
  }
  return any;
}

// Echo off while a password is typed on a terminal.
class EchoOff {
 public:
  EchoOff() {
#ifdef _WIN32
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    active_ = GetConsoleMode(input_, &mode_) != 0;
    if (active_) SetConsoleMode(input_, mode_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
#else
    active_ = isatty(0) && tcgetattr(0, &saved_) == 0;
    if (active_) {
      termios quiet = saved_;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      tcsetattr(0, TCSANOW, &quiet);
    }
#endif
  }
  ~EchoOff() {
#ifdef _WIN32
    if (active_) SetConsoleMode(input_, mode_);
#else
    if (active_) tcsetattr(0, TCSANOW, &saved_);
#endif
    if (active_) fputc('\n', stderr);
  }

 private:
  bool active_;
#ifdef _WIN32
  HANDLE input_;
  DWORD mode_;
#else
  termios saved_;
#endif
};

void ask_replace(char* answer, char* name, uint64_t size, uint32_t) {
  if (tool.overwrite_all) {
    *answer = ReplaceYes;
    return;
  }
  if (tool.skip_existing) {
    *answer = ReplaceNo;
    return;
  }
  for (;;) {
    fprintf(stderr, "%s already exists (%llu bytes in the archive). Replace it? [Y]es, [N]o, [A]ll, ne[V]er, [R]ename, [C]ancel: ",
            name, static_cast<unsigned long long>(size));
    fflush(stderr);
    std::string line;
    if (!read_line(&line)) {
      stop_state = StopRequested;
      *answer = ReplaceCancel;
      return;
    }
    char c = line.empty() ? 0 : static_cast<char>(line[0] | 0x20);
    switch (c) {
      case 'y':
        clear_attributes(name, nullptr);
        *answer = ReplaceYes;
        return;
      case 'n':
        *answer = ReplaceNo;
        return;
      case 'a':
        tool.overwrite_all = true;
        *answer = ReplaceYes;
        return;
      case 'v':
        tool.skip_existing = true;
        *answer = ReplaceNo;
        return;
      case 'c':
        stop_state = StopRequested;
        *answer = ReplaceCancel;
        return;
      case 'r': {
        fprintf(stderr, "New name: ");
        fflush(stderr);
        std::string renamed;
        if (!read_line(&renamed) || renamed.empty()) continue;  // as the rename window's Cancel
        str_copy_safe(name, renamed.c_str(), 1024);
        *answer = ReplaceRename;
        return;
      }
      default:
        break;
    }
  }
}

bool ask_password(int32_t, const char* member_name, char* output, uint32_t capacity) {
  output[0] = 0;
  if (tool.password.empty()) {
    fprintf(stderr, "Password for %s: ", member_name);
    fflush(stderr);
    std::string line;
    bool got;
    {
      EchoOff quiet;
      got = read_line(&line);
    }
    if (!got) {
      stop_state = StopRequested;
      return false;
    }
    tool.password = line;
  }
  str_copy_safe(output, tool.password.c_str(), capacity);
  return output[0] != 0;
}

int usage() {
  fprintf(stderr, "usage: sfxtool x ARCHIVE [DEST] [-pPASSWORD] [-y | -n]\n");
  return 1;
}

// Both forms of a path given on the command line (UTF-8 on POSIX, the ANSI code page on
// Windows), made absolute so that it survives the change of folder.
void path_pair(const char* arg, char* out, wchar16* out_wide) {
#ifdef _WIN32
  char absolute[PathCapacity];
  full_path(arg, absolute);
  str_copy_safe(out, absolute, PathCapacity);
  if (!ansi_to_wide(out, out_wide, PathCapacity)) out_wide[0] = 0;
#else
  std::string absolute = arg;
  if (arg[0] != '/') {
    char here[4096];
    if (getcwd(here, sizeof here)) absolute = std::string(here) + "/" + arg;
  }
  utf8_to_wide(absolute.c_str(), out_wide, PathCapacity);
  if (!wide_to_ansi(out_wide, out, PathCapacity)) out[0] = 0;
#endif
}

bool enter_destination(const char* dest) {
  char path[PathCapacity];
  wchar16 wide[PathCapacity];
  path_pair(dest, path, wide);
  if (!is_folder_attributes(get_attributes(path, wide))) make_path(path, wide, false);
  if (!is_folder_attributes(get_attributes(path, wide))) {
    fprintf(stderr, "Cannot create folder %s\n", dest);
    return false;
  }
#ifdef _WIN32
  return SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(wide)) != 0;
#else
  return chdir(dest) == 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || strcmp(argv[1], "x") != 0) return usage();
  const char* archive = nullptr;
  const char* dest = nullptr;
  for (int i = 2; i < argc; ++i) {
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

  dbcs_table_fill();
  selection_init();
  pattern_add_name(selection_lists.include_masks, "*");
  frontend.log_append = print_line;
  frontend.ask_replace = ask_replace;
  frontend.ask_password = ask_password;
  install_fatal_reporting();

  path_pair(archive, engine_options.archive_path, engine_options.archive_path_wide);
  if (dest && !enter_destination(dest)) return OpenFailure;
  reset_exit_status();
  engine_run();
  selection_destroy();
  return static_cast<int>(exit_status.code);
}
