#include "console.h"

#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include "zip/frontend.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/str.h"
#include "progress.h"
#include "zip/stop_state.h"

ConsoleAnswers console_answers;

namespace {

void print_line(bool error, const char* text) {
  if (!error && console_answers.quiet_members) {
    ++console_answers.members_started;
    return;
  }
  if (!error) ++console_answers.members_started;
  progress_clear();
  fprintf(stderr, "%s\n", text);
  fflush(stderr);
}

void show_progress(uint32_t percent) {
  // The engine reports its position in the archive; the line shows it as bytes of the archive.
  progress_update(console_answers.members_started, console_answers.archive_bytes / 100 * percent);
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
  ConsoleAnswers& tool = console_answers;
  if (tool.overwrite_all) {
    *answer = ReplaceYes;
    return;
  }
  if (tool.skip_existing) {
    *answer = ReplaceNo;
    return;
  }
  progress_clear();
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
  ConsoleAnswers& tool = console_answers;
  output[0] = 0;
  if (tool.password.empty()) {
    progress_clear();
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

}  // namespace

void install_console_frontend() {
  frontend.log_append = print_line;
  frontend.show_progress = show_progress;
  frontend.ask_replace = ask_replace;
  frontend.ask_password = ask_password;
}

// Both forms of a path given on the command line (UTF-8 on POSIX, the ANSI code page on
// Windows), made absolute so that it survives the change of folder, in the Windows form on both:
// on POSIX the host's "/" is the drive Z: of the stand-in (as under Wine), so the separators are
// "\" and every layer sees the path as it would on Windows.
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
  for (char& c : absolute)
    if (c == '/') c = '\\';
  absolute = "Z:" + absolute;
  utf8_to_wide(absolute.c_str(), out_wide, PathCapacity);
  if (!wide_to_ansi(out_wide, out, PathCapacity)) out[0] = 0;
#endif
}

std::u16string wide_path(const char* arg) {
  char narrow[PathCapacity];
  wchar16 wide[PathCapacity];
  path_pair(arg, narrow, wide);
  return std::u16string(wide);
}

bool enter_destination_wide(const std::u16string& dest) {
  char path[PathCapacity];
  const wchar16* wide = dest.c_str();
  if (!wide_to_ansi(wide, path, PathCapacity)) path[0] = 0;
  if (!is_folder_attributes(get_attributes(path, wide))) make_path(path, wide, false);
  if (!is_folder_attributes(get_attributes(path, wide))) return false;
#ifdef _WIN32
  return SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(wide)) != 0;
#else
  char utf8[PathCapacity * 3];
  if (sys_wide_to_multibyte(SysCpUtf8, wide, -1, utf8, sizeof utf8) <= 0) return false;
  // Back from the Windows form of path_pair ("Z:\\..." is the host's "/...").
  char* host = utf8;
  if ((host[0] == 'Z' || host[0] == 'z') && host[1] == ':') host += 2;
  for (char* p = host; *p; ++p)
    if (*p == '\\') *p = '/';
  return chdir(host) == 0;
#endif
}

bool enter_destination(const char* dest) {
  if (enter_destination_wide(wide_path(dest))) return true;
  fprintf(stderr, "Cannot create folder %s\n", dest);
  return false;
}
