// The installer script from an arbitrary archive comment: the end-record search over the bytes,
// then every pass over them as a script, with actions that check the limits of what they get.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "platform/mem.h"
#include "script/actions.h"
#include "script/script_line.h"
#include "script/script_pass.h"
#include "script/script_text.h"
#include "script/settings.h"

namespace {

void check_value(const char* value) {
  if (strlen(value) >= ScriptValueSize) abort();
}

void install_checks() {
  script_actions.set_caption = [](ScriptWindow, const char* text) { check_value(text); };
  script_actions.apply_path = [](ScriptWindow, const char* value) { check_value(value); };
  script_actions.delete_matching = check_value;
  script_actions.run_program = [](char* command, bool) {
    check_value(command);
    command[0] = 0;  // the operation may change the buffer in place
  };
  script_actions.prepare_temp_folder = [](ScriptWindow, const char* value, const char* first, const char* second) {
    check_value(value);
    if (strlen(first) >= ScriptFieldSize || strlen(second) >= ScriptFieldSize) abort();
  };
  script_actions.make_shortcut = [](const char* const* fields) {
    for (uint32_t i = 0; i < ScriptFieldCount; ++i)
      if (strlen(fields[i]) >= ScriptFieldSize) abort();
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 70000) return 0;  // a comment is at most 65,535 bytes
  reset_sfx_settings();
  install_checks();

  uint32_t tail = size < ScriptTailSize ? static_cast<uint32_t>(size) : ScriptTailSize;
  take_script_comment(data + size - tail, tail);
  if (sfx_settings.script_text && strlen(sfx_settings.script_text) > sfx_settings.script_length) abort();

  // The whole input as the comment; the first byte also picks the switch state.
  char* text = static_cast<char*>(mem_alloc(static_cast<uint32_t>(size) + 1));
  if (!text) return 0;
  memcpy(text, data, size);
  text[size] = 0;
  mem_free(sfx_settings.script_text);
  sfx_settings.script_text = text;
  sfx_settings.script_length = static_cast<uint32_t>(size);
  sfx_settings.silent = size ? data[0] % 3 : 0;

  static char start[] = "start";
  static char license[] = "license";
  const ScriptPass order[] = {EarlyFlags, ShowText, LicenseText, TempFolder, RunPresetup, DeleteFiles,
                              MakeShortcuts, RunSetup};
  for (ScriptPass pass : order) {
    run_script_pass(pass == RunSetup ? nullptr : pass == LicenseText ? license : start, pass);
  }
  if (sfx_settings.text_html && strlen(sfx_settings.text_html) > TextHtmlLimit) abort();
  if (sfx_settings.license_text && strlen(sfx_settings.license_text) > ScriptBlockLimit + 2) abort();
  if (sfx_settings.silent < 0 || sfx_settings.silent > 9) abort();
  reset_sfx_settings();
  return 0;
}
