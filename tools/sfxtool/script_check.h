// Checks of an installer script before it goes into an installer, made with the module's own
// script readers (script/script_line.h, script/script_pass.h), so that what is reported is what
// the module will do with the text.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum : uint32_t {
  // The module searches the last 32,768 bytes of its file for the end record (22 bytes) and
  // takes the comment that follows it, so a script longer than this would be cut short. The
  // record must also start after the first byte of that block.
  ScriptSizeLimit = 32768 - 22 - 1,
};

struct ScriptIssue {
  uint32_t line;  // 1-based physical line of the script
  std::string text;
};

// What makes a script unusable: too long for the module to read back, a NUL byte (the script
// would end there) or the bytes of a ZIP end record (the module would take them for the archive's
// end). False with `error` set.
bool script_fits(const std::string& script, std::string* error);

// The warnings: an unknown keyword, a Text or License block without its closing "}", a line that
// the reader cuts (longer than 4,095 characters), a Shortcut with the wrong number of fields, and
// a line inside a block that the passes also run as a command.
std::vector<ScriptIssue> check_script(const std::string& script);
