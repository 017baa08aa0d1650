#include "script/path_value.h"

#include "platform/path.h"
#include "platform/str.h"
#include "script/settings.h"

bool resolve_path_value(const char* value, ProgramFilesReader read_program_files, char* destination) {
  const char* p = value[0] == '"' ? value + 1 : value;
  uint32_t length = str_length(p);
  if (length >= SettingsPathSize) return false;
  destination[0] = 0;
  if (p[0] == '.' && p[1] == '\\') {
    str_copy(destination, p + 2);
  } else if (p[0] == '\\' || (p[0] && p[1] == ':')) {
    str_copy(destination, p);
  } else {
    if (read_program_files) read_program_files(destination);
    destination[SettingsPathSize - 1] = 0;
    uint32_t base = str_length(destination);
    if (base && *last_char(destination) != '\\' && base < SettingsPathSize - 1) {
      destination[base++] = '\\';
      destination[base] = 0;
    }
    if (length + base < SettingsPathSize - 1) str_copy(destination + base, p);
  }
  // A byte test: the closing quote of a quoted value, which the double-byte code pages never use
  // as a trail byte.
  char* last_quote = str_find_last_char(destination, '"');
  if (last_quote && last_quote[1] == 0) *last_quote = 0;
  return true;
}
