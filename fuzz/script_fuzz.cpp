// The installer script from an arbitrary archive comment: the end-record search over the bytes,
// then every pass over them as a script, with actions that check the limits of what they get.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_check.h"
#include "platform/mem.h"
#include "script/actions.h"
#include "script/script_line.h"
#include "script/script_pass.h"
#include "script/script_text.h"
#include "script/settings.h"

namespace {

void check_value(const char* value) {
  FUZZ_CHECK(strlen(value) < ScriptValueSize);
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
    FUZZ_CHECK(strlen(first) < ScriptFieldSize);
    FUZZ_CHECK(strlen(second) < ScriptFieldSize);
  };
  script_actions.make_shortcut = [](const char* const* fields) {
    for (uint32_t i = 0; i < ScriptFieldCount; ++i)
      FUZZ_CHECK(strlen(fields[i]) < ScriptFieldSize);
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 70000) return 0;  // a comment is at most 65,535 bytes
  reset_sfx_settings();
  install_checks();

  uint32_t tail = size < ScriptTailSize ? static_cast<uint32_t>(size) : ScriptTailSize;
  take_script_comment(data + size - tail, tail);
  FUZZ_CHECK(!sfx_settings.script_text || strlen(sfx_settings.script_text) <= sfx_settings.script_length);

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
  for (ScriptPass pass : installation_passes) {
    PassWindow window = pass_window(pass);
    run_script_pass(window == PassWindow::NoWindow        ? nullptr
                    : window == PassWindow::LicenseDialog ? license
                                                          : start,
                    pass);
  }
  FUZZ_CHECK(!sfx_settings.text_html || strlen(sfx_settings.text_html) <= TextHtmlLimit);
  FUZZ_CHECK(!sfx_settings.license_text || strlen(sfx_settings.license_text) <= ScriptBlockLimit + 2);
  FUZZ_CHECK(sfx_settings.silent >= 0 && sfx_settings.silent <= 9);
  reset_sfx_settings();
  return 0;
}
