// The elevated restart's parameter string read back by the switch parser: every value arrives
// unchanged, whatever quotes, blanks and backslashes it holds, up to the limits.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/switches.h"
#include "script/restart_command.h"
#include "script/settings.h"

namespace {

struct Values {
  std::string folder, password, params;
};

// Parses "<module> <parameters>" as the second instance does and checks all it must see.
void expect_round_trip(const Values& v) {
  char parameters[RestartParametersSize];
  ASSERT_TRUE(build_restart_parameters(v.folder.c_str(), v.password.c_str(), v.params.c_str(), parameters));
  reset_sfx_settings();
  // The shell puts the module's path in front, quoted.
  parse_switches((std::string("\"C:\\Program Files\\my setup.exe\" ") + parameters).c_str());
  EXPECT_EQ(sfx_settings.dest_override, v.folder) << parameters;
  EXPECT_EQ(sfx_settings.password, v.password) << parameters;
  EXPECT_EQ(sfx_settings.setup_params, v.params) << parameters;
  EXPECT_TRUE(sfx_settings.elevated);
  EXPECT_EQ(sfx_settings.silent, 2);
  EXPECT_TRUE(sfx_settings.silent_by_switch);
  reset_sfx_settings();
}

std::string generated(std::mt19937& random, uint32_t max_length) {
  // Weighted towards what quoting gets wrong: quotes (also in runs), blanks, backslashes, switch
  // characters, and high bytes.
  static const char alphabet[] = "\"\"\"\"  \t\\\\\\-/aZ:.\xE9\x81";
  std::uniform_int_distribution<uint32_t> length_of(0, max_length);
  std::uniform_int_distribution<uint32_t> pick(0, sizeof alphabet - 2);
  uint32_t length = length_of(random);
  std::string s;
  for (uint32_t i = 0; i < length; ++i) s += alphabet[pick(random)];
  return s;
}

}  // namespace

TEST(RestartCommand, Examples) {
  char parameters[RestartParametersSize];
  ASSERT_TRUE(build_restart_parameters("C:\\Program Files\\App", "secret", "-q", parameters));
  EXPECT_STREQ(parameters, "-el -s2 \"-dC:\\Program Files\\App\" \"-psecret\" \"-sp-q\"");
  ASSERT_TRUE(build_restart_parameters("D:\\x\\", "a\"b", "", parameters));
  EXPECT_STREQ(parameters, "-el -s2 \"-dD:\\x\\\" \"-pa\"\"b\" \"-sp\"");

  const Values table[] = {
      {"", "", ""},
      {"C:\\My Folder\\", "pass word", "/S /v\"x y\""},
      {"\"", "\"\"", "\"\"\""},
      {"\"C:\\quoted\"", "\"lead", "trail\""},
      {"C:\\a\\\\", "\\", "\\\""},
      {"-el", "-s1", "/d"},
      {"tab\there", " lead and trail ", "\t"},
  };
  for (const Values& v : table) expect_round_trip(v);
}

TEST(RestartCommand, GeneratedValuesRoundTrip) {
  std::mt19937 random(12345);
  for (int i = 0; i < 3000; ++i) {
    Values v{generated(random, 40), generated(random, 40), generated(random, 40)};
    SCOPED_TRACE(i);
    expect_round_trip(v);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

TEST(RestartCommand, LimitsRoundTripAndLongerValuesAreRefused) {
  std::mt19937 random(777);
  // At the limits, also with every character a quote (the string's worst case for its size).
  expect_round_trip({std::string(RestartFolderLimit, 'f'), std::string(RestartPasswordLimit, 'p'),
                     std::string(RestartParamsLimit, 's')});
  expect_round_trip({std::string(RestartFolderLimit, '"'), std::string(RestartPasswordLimit, '"'),
                     std::string(RestartParamsLimit, '"')});
  for (int i = 0; i < 200; ++i) {
    std::string folder = generated(random, 40);
    folder += std::string(RestartFolderLimit - folder.size(), 'x');
    expect_round_trip({folder, generated(random, RestartPasswordLimit), generated(random, 40)});
  }

  char parameters[RestartParametersSize];
  EXPECT_FALSE(build_restart_parameters(std::string(RestartFolderLimit + 1, 'f').c_str(), "", "", parameters));
  EXPECT_STREQ(parameters, "");
  EXPECT_FALSE(build_restart_parameters("", std::string(RestartPasswordLimit + 1, 'p').c_str(), "", parameters));
  EXPECT_FALSE(build_restart_parameters("", "", std::string(RestartParamsLimit + 1, 's').c_str(), parameters));
}

TEST(RestartCommand, OneCharacterMoreWouldLoseTheNextSwitch) {
  // Why the limits sit below the parser's cut: a folder token of 1,023 characters keeps its
  // closing quote out, and the password switch is swallowed by the next token.
  std::string folder(RestartFolderLimit + 1, 'f');
  std::string line = "x -el -s2 \"-d" + folder + "\" \"-psecret\" \"-sp\"";
  reset_sfx_settings();
  parse_switches(line.c_str());
  EXPECT_EQ(sfx_settings.dest_override, folder);
  EXPECT_STREQ(sfx_settings.password, "");
  reset_sfx_settings();
}
