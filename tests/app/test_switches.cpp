#include <gtest/gtest.h>

#include <string>

#include "app/switches.h"
#include "script/settings.h"

namespace {

struct SwitchCase {
  const char* arguments;  // after the program path
  const char* dest;
  const char* password;
  const char* params;
  int32_t silent;
  bool by_switch;
  bool elevated;
};

class Switches : public ::testing::Test {
 protected:
  void SetUp() override { reset_sfx_settings(); }
  void TearDown() override { reset_sfx_settings(); }
  void parse(const std::string& arguments) { parse_switches(("C:\\x\\setup.exe " + arguments).c_str()); }
};

const SwitchCase cases[] = {
    {"/s", "", "", "", 1, true, false},
    {"-S1", "", "", "", 1, true, false},
    {"/s2", "", "", "", 2, true, false},
    {"/S1x", "", "", "", 1, true, false},
    {"/s3", "", "", "", 0, false, false},
    {"-d\"C:\\My Folder\" /S2", "C:\\My Folder", "", "", 2, true, false},
    {"\"-dC:\\My Folder\"", "C:\\My Folder", "", "", 0, false, false},
    {"\"/spA B\"", "", "", "A B", 0, false, false},
    {"/sp", "", "", "", 0, false, false},
    {"/EL", "", "", "", 0, false, true},
    {"/ELX /E -e", "", "", "", 0, false, false},
    {"-p\"a\"\"b\"", "", "a\"b", "", 0, false, false},
    {"/p\"\"\"x\"", "", "\"x", "", 0, false, false},  // """ opens quotes with a literal quote
    {"/dA /dB", "B", "", "", 0, false, false},         // a later switch wins
    {"word \"quoted word\" / - /x /Dz", "z", "", "", 0, false, false},
    {"/d\"C:\\open quote /s", "C:\\open quote /s", "", "", 0, false, false},
    {"\t/s2\t-pP\t", "", "P", "", 2, true, false},
    {"\"-dA\tB\"", "A\tB", "", "", 0, false, false},  // a tab inside quotes belongs to the token
    {"-el -s2 \"-dC:\\Program Files\\App\" \"-psecret\" \"-sp-q\"", "C:\\Program Files\\App", "secret", "-q", 2,
     true, true},
    {"-el -s2 \"-dD:\\x\" \"-p\" \"-sp\"", "D:\\x", "", "", 2, true, true},
};

}  // namespace

TEST_F(Switches, Table) {
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    reset_sfx_settings();
    parse(c.arguments);
    EXPECT_STREQ(sfx_settings.dest_override, c.dest);
    EXPECT_STREQ(sfx_settings.password, c.password);
    EXPECT_STREQ(sfx_settings.setup_params, c.params);
    EXPECT_EQ(sfx_settings.silent, c.silent);
    EXPECT_EQ(sfx_settings.silent_by_switch, c.by_switch);
    EXPECT_EQ(sfx_settings.elevated, c.elevated);
  }
}

TEST_F(Switches, FirstTokenIsNeverASwitch) {
  parse_switches("-s2 /dX");
  EXPECT_EQ(sfx_settings.silent, 0);
  EXPECT_STREQ(sfx_settings.dest_override, "X");
  reset_sfx_settings();
  parse_switches("\"-d C:\\odd path\\setup.exe\" /s");  // a quoted path with blanks, then /s
  EXPECT_STREQ(sfx_settings.dest_override, "");
  EXPECT_EQ(sfx_settings.silent, 1);
  reset_sfx_settings();
  parse_switches("");
  parse_switches("   \t ");
  EXPECT_EQ(sfx_settings.silent, 0);
}

TEST_F(Switches, LongPasswordIsCutAt127) {
  std::string password(200, 'k');
  password[126] = 'A';
  password[127] = 'B';
  parse("/p" + password + " /s");
  EXPECT_EQ(std::string(sfx_settings.password), password.substr(0, 127));
  EXPECT_EQ(sfx_settings.silent, 1);
}

TEST_F(Switches, TokensAreCutAt1023Characters) {
  // "/D" and 1,021 characters fill the token; the rest of the word is a token of its own.
  std::string folder(1021, 'f');
  parse("/D" + folder + "/s2 /p1");
  EXPECT_EQ(std::string(sfx_settings.dest_override), folder);
  EXPECT_EQ(sfx_settings.silent, 2);  // the remainder "/s2" was read as a switch
  EXPECT_STREQ(sfx_settings.password, "1");

  // The cut clears the quote flag: a quoted remainder starts outside quotes.
  reset_sfx_settings();
  parse("\"/D" + folder + "\"/s \"x\"");
  EXPECT_EQ(std::string(sfx_settings.dest_override), folder);
  // Read afresh, the remainder's first quote opens a quoted part: the token is "/s x", which is no
  // silent switch. (With the flag kept it would close the quotes and give /s.)
  EXPECT_EQ(sfx_settings.silent, 0);
}

TEST_F(Switches, TokeniserReportsPositionsAndEnd) {
  char token[SwitchTokenSize];
  const char* line = "  ab\t\"c d\"e  ";
  const char* pos = read_command_token(line, token);
  ASSERT_NE(pos, nullptr);
  EXPECT_STREQ(token, "ab");
  pos = read_command_token(pos, token);
  ASSERT_NE(pos, nullptr);
  EXPECT_STREQ(token, "c de");
  EXPECT_EQ(read_command_token(pos, token), nullptr);
  EXPECT_EQ(read_command_token(nullptr, token), nullptr);
}
