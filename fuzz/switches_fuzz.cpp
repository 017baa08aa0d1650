// The command line as any caller could pass it: the switch fields stay within their limits.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "app/switches.h"
#include "fuzz_check.h"
#include "script/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  reset_sfx_settings();
  parse_switches(line.c_str());
  FUZZ_CHECK(strlen(sfx_settings.dest_override) < sizeof sfx_settings.dest_override);
  FUZZ_CHECK(strlen(sfx_settings.password) < sizeof sfx_settings.password);
  FUZZ_CHECK(strlen(sfx_settings.setup_params) < sizeof sfx_settings.setup_params);
  FUZZ_CHECK(sfx_settings.silent >= 0 && sfx_settings.silent <= 2);
  FUZZ_CHECK(sfx_settings.silent_by_switch == (sfx_settings.silent != 0));
  return 0;
}
