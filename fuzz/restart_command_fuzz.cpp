// The elevated restart's command line: any folder, password and Setup parameters (the input's
// first three NUL-separated parts) reach the second instance's switch fields unchanged, or are
// refused as a whole when one is longer than its limit.
#include <stdint.h>
#include <string.h>

#include <string>

#include "app/switches.h"
#include "fuzz_check.h"
#include "script/restart_command.h"
#include "script/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string parts[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = i < 2 ? input.find('\0', start) : std::string::npos;
    if (start < input.size()) parts[i] = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
    parts[i] = parts[i].c_str();  // a value ends at its first NUL
    if (end == std::string::npos) break;
    start = end + 1;
  }
  static char parameters[RestartParametersSize];
  bool fits = parts[0].size() <= RestartFolderLimit && parts[1].size() <= RestartPasswordLimit &&
              parts[2].size() <= RestartParamsLimit;
  bool built = build_restart_parameters(parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), parameters);
  FUZZ_CHECK(built == fits);
  if (!built) {
    FUZZ_CHECK(parameters[0] == 0);
    return 0;
  }
  FUZZ_CHECK(strlen(parameters) < sizeof parameters);
  reset_sfx_settings();
  parse_switches((std::string("\"C:\\x\\setup.exe\" ") + parameters).c_str());
  FUZZ_CHECK(parts[0] == sfx_settings.dest_override);
  FUZZ_CHECK(parts[1] == sfx_settings.password);
  FUZZ_CHECK(parts[2] == sfx_settings.setup_params);
  FUZZ_CHECK(sfx_settings.elevated && sfx_settings.silent == 2 && sfx_settings.silent_by_switch);
  return 0;
}
