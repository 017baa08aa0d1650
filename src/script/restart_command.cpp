/*
 * Checks all three values against their limits before writing any switch, then chains the appends
 * through the end pointer each one returns.
 */
#include "script/restart_command.h"

#include "platform/str.h"

namespace {

// Appends " \"<letters><value>\"" (no leading space for the first), doubling the value's quotes.
char* append_quoted_switch(char* out, const char* letters, const char* value) {
  *out++ = ' ';
  *out++ = '"';
  // The letters go inside the quotes, so switch and value stay one token even when the value has
  // spaces: -p with a"b gives "-pa""b".
  out = str_copy(out, letters);
  for (const char* p = value; *p; ++p) {
    if (*p == '"') *out++ = '"';
    *out++ = *p;
  }
  *out++ = '"';
  *out = 0;
  return out;
}

}  // namespace

bool build_restart_parameters(const char* folder, const char* password, const char* setup_params, char* out) {
  out[0] = 0;
  if (str_length(folder) > RestartFolderLimit || str_length(password) > RestartPasswordLimit ||
      str_length(setup_params) > RestartParamsLimit)
    return false;
  char* end = str_copy(out, "-el -s2");
  end = append_quoted_switch(end, "-d", folder);
  end = append_quoted_switch(end, "-p", password);
  append_quoted_switch(end, "-sp", setup_params);
  return true;
}
