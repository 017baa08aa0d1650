// The portable rules of the installer actions: the Path value, the split of a Setup command, the
// Shortcut plan, the names of temporary mode and the rules of Delete. Files that must exist are
// made in a scratch folder, which is the current directory where names are relative.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_fixture.h"
#include "platform/str.h"
#include "script/delete_rules.h"
#include "script/path_value.h"
#include "script/program_command.h"
#include "script/saved_path_name.h"
#include "script/script_line.h"
#include "script/settings.h"
#include "script/shortcut_plan.h"
#include "script/temp_folder_name.h"
#include "test_support.h"

namespace {

// Runs tables of inputs through the functions that decide what an installer action will do,
// without starting a program or making a link. Rules about text alone use plain tests; rules that
// depend on which files exist use the ActionFiles fixture, which enters a scratch folder first.
// The two globals here steer and watch the fake program-files lookup: a test sets the answer, and
// the counter shows whether the code asked for it.
const char* program_files_answer = "C:\\Program Files";
int program_files_reads = 0;
void fake_program_files(char* folder) {
  // Counting the calls lets a test prove that a path which needs no program-files folder never
  // asks for it.
  ++program_files_reads;
  str_copy(folder, program_files_answer);
}

}  // namespace

TEST(PathValue, Resolution) {
  struct Case {
    const char* value;
    const char* program_files;
    const char* destination;
    bool reads_program_files;
  } cases[] = {
      {"C:\\Tools\\App", "C:\\Program Files", "C:\\Tools\\App", false},
      {"\"C:\\Tools\\App\"", "C:\\Program Files", "C:\\Tools\\App", false},
      {"App", "C:\\Program Files", "C:\\Program Files\\App", true},
      {"\"My App\"", "C:\\Program Files\\", "C:\\Program Files\\My App", true},
      {".\\App", "C:\\Program Files", "App", false},
      {"\\\\server\\share\\App", "C:\\Program Files", "\\\\server\\share\\App", false},
      {"\\Rooted", "C:\\Program Files", "\\Rooted", false},
      {"", "C:\\Program Files", "C:\\Program Files\\", true},
      {"App", "", "App", true},  // no program-files folder: the bare name
      {"a\"b\"", "C:\\P", "C:\\P\\a\"b", true},  // only a closing quote at the very end goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    program_files_answer = c.program_files;
    program_files_reads = 0;
    // The folder and the name are joined with one backslash whether or not the folder already ends
    // in one: "C:\Program Files\" and "My App" give "C:\Program Files\My App". An empty value
    // leaves just the folder with its backslash.
    char destination[SettingsPathSize];
    ASSERT_TRUE(resolve_path_value(c.value, fake_program_files, destination));
    EXPECT_STREQ(destination, c.destination);
    EXPECT_EQ(program_files_reads > 0, c.reads_program_files);
  }
}

TEST(PathValue, LongValues) {
  char destination[SettingsPathSize];
  // Set again because the table test leaves its last answer, "C:\P", in this global.
  program_files_answer = "C:\\Program Files";
  EXPECT_FALSE(resolve_path_value(std::string(1024, 'a').c_str(), fake_program_files, destination));
  // The opening quote does not count.
  ASSERT_TRUE(resolve_path_value(("\"C:\\" + std::string(1020, 'a')).c_str(), fake_program_files, destination));
  // With its quote the value has 1,024 characters, the length refused above; "C:\" and 1,020
  // letters without it make 1,023, which is accepted.
  EXPECT_EQ(str_length(destination), 1023u);
  // A plain name too long for the program-files folder leaves that folder alone.
  ASSERT_TRUE(resolve_path_value(std::string(1010, 'a').c_str(), fake_program_files, destination));
  // "C:\Program Files\" is 17 characters, so 1,010 more would make 1,027. The call still succeeds,
  // but the name is dropped rather than cut.
  EXPECT_STREQ(destination, "C:\\Program Files\\");
}

TEST(SavedPathName, SeparatorsBecomePercent) {
  char name[SettingsPathSize];
  saved_path_value_name(name, "C:\\Program Files\\App");
  EXPECT_STREQ(name, "C%%Program Files%App");
  saved_path_value_name(name, "\\\\srv/share");
  EXPECT_STREQ(name, "%%srv%share");
  // While this object lives, 0x95 counts as the first half of a two-byte character. The backslash
  // after it is then the second half and must stay, or the character would be broken; the real
  // separators before it still become "%".
  ScopedShiftJis sjis;
  saved_path_value_name(name, "C:\\\x95\\x");  // a Shift-JIS character whose trail byte is "\"
  EXPECT_STREQ(name, "C%%\x95\\x");
}

// The scratch folder has to be the current directory before a test body runs, because the rules
// look up relative names such as "setup.exe" there.
class ActionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_sfx_settings();
    scratch.enter();
  }
  void TearDown() override { reset_sfx_settings(); }
  std::string full(const std::string& relative) { return scratch.path(relative); }
  ScratchFolder scratch;
};

// An unquoted name ends at a space, which is dropped, or at "/", which stays with the parameters,
// so "setup.exe /S" and "setup.exe/S" both give "/S". A quoted name ends at its closing quote and
// the rest is kept as it is, so " -a b" keeps its space.
TEST_F(ActionFiles, ProgramCommandSplit) {
  scratch.write("setup.exe", "x");
  scratch.write("driver.inf", "x");
  scratch.write("tool.exe", "x");
  std::filesystem::create_directories(scratch.native_path("My Folder"));
  scratch.write("My Folder\\run.exe", "x");
  struct Case {
    const char* command;
    bool presetup;
    const char* setup_params;
    bool runs;
    std::string file;  // relative ones exist and become full paths
    const char* parameters;
    // Follows the ".inf" extension alone, in either letter case: "other.INF" asks for the install
    // verb although no such file was made.
    bool install;
  } cases[] = {
      {"setup.exe /S", false, "", true, full("setup.exe"), "/S", false},
      {"setup.exe/S", false, "", true, full("setup.exe"), "/S", false},
      {"setup.exe", false, "", true, full("setup.exe"), nullptr, false},
      {"\"My Folder\\run.exe\" -a b", false, "", true, full("My Folder\\run.exe"), " -a b", false},
      {"\"My Folder\\run.exe\"/x", false, "", true, full("My Folder\\run.exe"), "/x", false},
      {"\"My Folder\\run.exe", false, "", true, full("My Folder\\run.exe"), nullptr, false},  // unclosed
      {"driver.inf", false, "", true, full("driver.inf"), nullptr, true},
      {"other.INF x", false, "", true, "other.INF", "x", true},
      {"setup.exe /S", false, "-q", true, full("setup.exe"), "-q", false},
      {"setup.exe", false, "-q", true, full("setup.exe"), "-q", false},
      {"setup.exe /S", true, "-q", true, full("setup.exe"), "/S", false},  // Presetup keeps its own
      {"tool /x", true, "", true, "tool", "/x", false},                   // tool.exe exists
      {"missing /x", true, "", false, "missing", "/x", false},
      {"readme.txt", false, "", true, "readme.txt", nullptr, false},  // Setup runs what it cannot see
      {"", false, "", false, "", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    char command[ScriptValueSize];
    // Each row starts from a fresh writable copy of its command, so nothing done to one command
    // can reach the next.
    str_copy(command, c.command);
    ProgramLaunch launch;
    bool runs = plan_program_launch(command, c.presetup, c.setup_params, &launch);
    EXPECT_EQ(runs, c.runs);
    // Compared even where nothing is to run: "missing /x" still has to give the file "missing" and
    // the parameters "/x".
    EXPECT_STREQ(launch.file, c.file.c_str());
    // A null in the table means that there must be no parameters at all; an empty string in the
    // launch would fail the row.
    if (c.parameters) {
      EXPECT_STREQ(str_or_empty(launch.parameters), c.parameters);
    } else {
      EXPECT_EQ(launch.parameters, nullptr);
    }
    EXPECT_EQ(launch.install_verb, c.install);
  }
  char command[ScriptValueSize];
  // The limit lies between these two lengths: 1,013 characters are accepted and 1,014 are refused.
  str_copy(command, (std::string(1013, 'a')).c_str());
  ProgramLaunch launch;
  EXPECT_TRUE(plan_program_launch(command, false, "", &launch));
  str_copy(command, (std::string(1014, 'a')).c_str());
  EXPECT_FALSE(plan_program_launch(command, false, "", &launch));
  // The retry names the command as written up to the name's end, opening quote included.
  str_copy(command, "\"My Folder\\run.exe\" -a");
  plan_program_launch(command, false, "", &launch);
  EXPECT_STREQ(launch.raw_file, "\"My Folder\\run.exe");
}

// Without quotes a space may belong to the name or end it, so the split relies on files that
// exist: "Sub Dir\my tool.exe --go now" must end at the file, not at the first space. Quotes
// settle the end without a file, as the row for "C:\Other Place\x.exe" shows.
TEST_F(ActionFiles, ShortcutTargetSplit) {
  scratch.write("app.exe", "x");
  std::filesystem::create_directories(scratch.native_path("Sub Dir"));
  scratch.write("Sub Dir\\my tool.exe", "x");
  struct Case {
    const char* field;
    const char* target;
    const char* arguments;
  } cases[] = {
      {"app.exe", "app.exe", ""},
      {"app.exe -x /y", "app.exe", "-x /y"},
      {"app.exe   -x", "app.exe", "-x"},
      {"app.exe/y", "app.exe", "/y"},
      {"Sub Dir\\my tool.exe --go now", "Sub Dir\\my tool.exe", "--go now"},
      {"\"C:\\Other Place\\x.exe\" -a", "C:\\Other Place\\x.exe", " -a"},
      {"\"unclosed x", "unclosed x", ""},
      {"missing.exe -x", "missing.exe -x", ""},  // nothing exists: the whole field
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    char target[ScriptFieldSize];
    char arguments[ScriptFieldSize];
    // Spaces between an unquoted name and its arguments are all dropped, while those after a
    // closing quote are kept: "app.exe   -x" gives "-x", but the quoted row gives " -a".
    split_shortcut_target(c.field, target, arguments);
    EXPECT_STREQ(target, c.target);
    EXPECT_STREQ(arguments, c.arguments);
  }
}

TEST_F(ActionFiles, ShortcutPlan) {
  scratch.write("app.exe", "x");
  scratch.write("app.ico", "x");
  struct Case {
    // The order is kind, target with its arguments, subfolder, description, link name and icon.
    const char* fields[ScriptFieldCount];
    const char* link;  // below the special folder
    const char* link_folder;
  } cases[] = {
      {{"D", "app.exe", "", "My application", "My App", ""}, "My App.lnk", ""},
      {{"P", "app.exe", "Vendor\\Product", "", "App", ""}, "Vendor\\Product\\App.lnk", "Vendor\\Product\\"},
      {{"D", "app.exe -x /y", "", "", "", ""}, "y.lnk", ""},
      {{"S", "readme.txt", "", "", "Read me.lnk", ""}, "Read me.lnk", ""},
      {{"S", "readme.txt", "", "", "Read me.LNK", ""}, "Read me.LNK", ""},
      {{"S", "readme.txt", "", "", "Notes.txt", ""}, "Notes.txt.lnk", ""},
      {{"D", "app.exe", "", "", "a\\b\\Last", ""}, "Last.lnk", ""},
  };
  const std::string special = "C:\\Users\\Me\\Desktop";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    ShortcutPlan plan;
    ASSERT_TRUE(plan_shortcut(c.fields, special.c_str(), &plan));
    // ".lnk" is added unless the name already ends in it, in either letter case. An empty name
    // takes what follows the last separator of the whole target field, so "app.exe -x /y" gives
    // "y.lnk". A name with folders in it keeps its last part only: "a\b\Last" gives "Last.lnk".
    EXPECT_EQ(plan.link, special + "\\" + c.link);
    EXPECT_EQ(plan.link_folder, special + "\\" + c.link_folder);
  }
  // The table covers the link's own path; this plan covers the rest. Target and icon are given as
  // relative names of existing files and must come back as full paths.
  const char* fields[ScriptFieldCount] = {"d", "app.exe -x /y", "", "", "", "app.ico"};
  ShortcutPlan plan;
  ASSERT_TRUE(plan_shortcut(fields, special.c_str(), &plan));
  EXPECT_EQ(plan.target, full("app.exe"));
  EXPECT_STREQ(plan.arguments, "-x /y");
  EXPECT_EQ(plan.icon, full("app.ico"));

  std::string long_name(1100, 'n');
  const char* too_long[ScriptFieldCount] = {"D", "app.exe", "", "", long_name.c_str(), ""};
  // A link name or target that is too long makes the plan fail, so no link is planned under a
  // shortened path.
  EXPECT_FALSE(plan_shortcut(too_long, special.c_str(), &plan));
  std::string long_target(PathCapacity, 't');
  const char* long_field[ScriptFieldCount] = {"D", long_target.c_str(), "", "", "x", ""};
  EXPECT_FALSE(plan_shortcut(long_field, special.c_str(), &plan));
}

// Only the first character counts, in either letter case, so "programs" equals "P". An unknown
// letter and an empty field both fall back to the desktop.
TEST(ShortcutKind, FirstCharacter) {
  EXPECT_EQ(shortcut_folder_id("P"), ShortcutPrograms);
  EXPECT_EQ(shortcut_folder_id("programs"), ShortcutPrograms);
  EXPECT_EQ(shortcut_folder_id("s"), ShortcutStartMenu);
  EXPECT_EQ(shortcut_folder_id("t"), ShortcutStartup);
  EXPECT_EQ(shortcut_folder_id("d"), ShortcutDesktop);
  EXPECT_EQ(shortcut_folder_id("x"), ShortcutDesktop);
  EXPECT_EQ(shortcut_folder_id(""), ShortcutDesktop);
}

TEST_F(ActionFiles, TempFolderNumbers) {
  std::string temp = scratch.win;  // no trailing backslash: one is added
  char name[PathCapacity];
  // The call only finds a name and creates nothing, so the test makes the folder itself before it
  // asks again.
  EXPECT_EQ(first_free_temp_folder(temp.c_str(), 0, name), 0);
  EXPECT_EQ(std::string(name), scratch.path("KivSFX0"));
  std::filesystem::create_directories(scratch.native_path("KivSFX0"));
  scratch.write("KivSFX1", "a file takes the name too");
  // Number 0 is now a folder and number 1 a file, which leaves 2 as the first free one. The search
  // begins at the number passed in, so a start of 5 gives 5 at once.
  EXPECT_EQ(first_free_temp_folder((temp + "\\").c_str(), 0, name), 2);
  EXPECT_EQ(std::string(name), scratch.path("KivSFX2"));
  EXPECT_EQ(first_free_temp_folder(temp.c_str(), 5, name), 5);
  EXPECT_FALSE(temp_folder_name(std::string(1017, 'x').c_str(), 0, name));
  // Failure has to be -1, because 0 is a valid folder number. The name is emptied too, so no
  // earlier result remains in the buffer.
  EXPECT_EQ(first_free_temp_folder(std::string(1017, 'x').c_str(), 0, name), -1);
  EXPECT_STREQ(name, "");
}

// Only the last part of the path is compared, without regard to case, and any text may follow the
// prefix. A match therefore shows what the folder is called, not which process made it.
TEST(TempFolderName, RecognisedFolders) {
  EXPECT_TRUE(is_temp_folder_path("C:\\Temp\\KivSFX0"));
  EXPECT_TRUE(is_temp_folder_path("C:\\Temp\\kivsfx12"));
  EXPECT_TRUE(is_temp_folder_path("KIVSFXother"));
  EXPECT_FALSE(is_temp_folder_path("C:\\Temp\\KivSF"));
  EXPECT_FALSE(is_temp_folder_path("C:\\KivSFX0\\inner"));
  EXPECT_FALSE(is_temp_folder_path("C:\\"));
}

TEST(TempFolderName, Question) {
  struct Case {
    // The whole text comes first, then its parts as split at a comma. If the second part has text,
    // the two parts are question and caption; otherwise the whole text is cut at "@".
    const char* value;
    const char* field0;
    const char* field1;
    const char* question;
    const char* caption;
  } cases[] = {
      {"Install now?,My Installer", "Install now?", "My Installer", "Install now?", "My Installer"},
      {"Install now?@My Installer", "Install now?@My Installer", "", "Install now?", "My Installer"},
      {"Line one\\nLine two@Cap", "Line one\\nLine two@Cap", "", "Line one\nLine two", "Cap"},
      {"a\\\\b,c@d", "a\\\\b", "c@d", "a\\b", "c@d"},  // a comma wins over "@"
      {"Just asking", "Just asking", "", "Just asking", ""},
      {"Empty caption@", "Empty caption@", "", "Empty caption@", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    char question[TempQuestionSize];
    char caption[TempCaptionSize];
    temp_mode_question(c.value, c.field0, c.field1, question, caption);
    // The two characters "\n" become a line break and a doubled backslash becomes one. An "@" with
    // nothing after it does not separate anything and stays in the question.
    EXPECT_STREQ(question, c.question);
    EXPECT_STREQ(caption, c.caption);
  }
  std::string long_question(3000, 'q');
  std::string long_caption(700, 'c');
  char question[TempQuestionSize];
  char caption[TempCaptionSize];
  // Overlong texts are cut, not refused: 3,000 letters end at 2,048 and 700 at 511.
  temp_mode_question((long_question + "@" + long_caption).c_str(), "", "", question, caption);
  EXPECT_EQ(str_length(question), 2048u);
  EXPECT_EQ(str_length(caption), 511u);
}

// A wildcard at the root of a drive or network share could reach everything on it, so it is
// refused there. A plain name such as "OldFolder" is still allowed at the root, and a mask is
// allowed one folder further down. The share counts as a root with or without its final backslash.
TEST(DeleteRules, RootGuard) {
  struct Case {
    const char* current;
    const char* value;
    bool refuses;
  } cases[] = {
      {"C:\\", "*.*", true},
      {"C:\\", "Old?", true},
      {"C:\\", "OldFolder", false},
      {"\\\\srv\\share", "*", true},
      {"\\\\srv\\share\\", "*", true},
      {"\\\\srv\\share\\dir", "*", false},
      {"C:\\Dest", "*.*", false},
      {"C:\\a", "*", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " " + c.value);
    EXPECT_EQ(delete_refuses_folder(c.current, c.value), c.refuses);
  }
}

// Windows ignores dots and spaces at the end of a name, so a part made of nothing else, such as
// "..." or ".. ", is rejected like "..". Once another character is present, as in "a..b" or "x..",
// the dots belong to an ordinary name.
TEST(DeleteRules, ValuesStayInside) {
  const char* inside[] = {"*.bak", "OldFolder", "sub\\*.tmp", ".\\x", "a..b", "..x", "x..", ".hidden"};
  const char* outside[] = {"..", "..\\*", "sub\\..\\..\\x", "../x", "...", ".. ", ". .\\x", "a/../../b"};
  for (const char* v : inside) EXPECT_TRUE(delete_value_stays_inside(v)) << v;
  for (const char* v : outside) EXPECT_FALSE(delete_value_stays_inside(v)) << v;
}

TEST_F(ActionFiles, LockedFileAsideName) {
  scratch.write("a.dll", "x");
  char aside[PathCapacity];
  ASSERT_TRUE(locked_file_aside_name(full("a.dll").c_str(), aside));
  EXPECT_EQ(std::string(aside), full("a.dll.0.tmp"));
  scratch.write("a.dll.0.tmp", "x");
  // With "a.dll.0.tmp" taken, the number goes up by one until a free name is found.
  ASSERT_TRUE(locked_file_aside_name(full("a.dll").c_str(), aside));
  EXPECT_EQ(std::string(aside), full("a.dll.1.tmp"));
  // 1,018 characters and ".0.tmp" make 1,024, which leaves no room for the final null.
  EXPECT_FALSE(locked_file_aside_name(std::string(1018, 'x').c_str(), aside));
}
