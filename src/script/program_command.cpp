#include "script/program_command.h"

#include "platform/file_system.h"
#include "platform/mem.h"
#include "platform/str.h"

bool plan_program_launch(char* command, bool is_presetup, const char* setup_params, ProgramLaunch* launch) {
  launch->file[0] = 0;
  launch->raw_file[0] = 0;
  launch->parameters = nullptr;
  launch->install_verb = false;
  uint32_t length = str_length(command);
  if (length >= ProgramCommandLimit) return false;

  // Byte scan: a space, a double quote and "/" are never trail bytes of the double-byte code
  // pages, and a lead byte is never followed by a "/".
  uint32_t name_start = command[0] == '"' ? 1 : 0;
  uint32_t name_end = length;
  for (uint32_t i = 0; command[i]; ++i) {
    if (command[i] == '"') {
      char* closing = str_find_char(command + i + 1, '"');
      if (!closing) break;
      *closing = ' ';
      i = static_cast<uint32_t>(closing - command);
    }
    if (command[i] == ' ') {
      name_end = i;
      launch->parameters = command + i + 1;
      break;
    }
    if (command[i + 1] == '/') {
      name_end = i + 1;
      launch->parameters = command + i + 1;
      break;
    }
  }
  if (name_end < name_start) name_end = name_start;
  mem_copy(launch->raw_file, command, name_end);
  launch->raw_file[name_end] = 0;
  mem_copy(launch->file, command + name_start, name_end - name_start);
  launch->file[name_end - name_start] = 0;
  if (!launch->file[0]) return false;

  if (!is_presetup && setup_params && setup_params[0]) launch->parameters = setup_params;
  if (launch->parameters && !launch->parameters[0]) launch->parameters = nullptr;

  const char* ext = get_ext(launch->file);
  launch->install_verb = ext && str_compare_ci(ext, ".inf") == 0;

  if (file_exists(launch->file, nullptr)) {
    full_path(launch->file, launch->file);
  } else if (is_presetup) {
    // The shell finds name.exe by itself; the name is passed on as written.
    char with_exe[PathCapacity];
    str_copy(str_copy(with_exe, launch->file), ".exe");
    if (!file_exists(with_exe, nullptr)) return false;
  }
  return true;
}
