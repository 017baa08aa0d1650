/*
 * Runs script texts through the passes and checks the two places where a pass leaves its results:
 * the actions recorded in calls() and the fields of sfx_settings. A test usually sets a script
 * with set_script, runs one pass with run_script_pass or the whole sequence with run_all_passes,
 * then compares. Recorded calls add up over the passes of a test. The settings are global and
 * carry over from one run to the next, so tests that try several scripts call reset_sfx_settings
 * between them, except where the carried state is what they check.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sys.h"
#include "script/script_line.h"
#include "script_fixture.h"

using ScriptPassTest = ScriptTest;

TEST_F(ScriptPassTest, TitleAndSilent) {
  set_script("Title=Setup\r\nSilent=1\r\n");
  run_script_pass(window_for(ShowText), ShowText);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].name, "caption");
  EXPECT_EQ(calls()[0].args, (std::vector<std::string>{"start", "Setup"}));
  EXPECT_EQ(sfx_settings.silent, 1);
}

// The script's order is mixed on purpose: calls must come in the order of the passes, not of the
// lines. Delete stands first in the script, yet is the sixth call. An unknown keyword and a line
// starting with a semicolon leave no trace.
TEST_F(ScriptPassTest, EachKeywordActsInItsOwnPass) {
  set_script(
      "Delete=*.bak\n"
      "Title=\n"
      "Path=C:\\x\n"
      "Setup=setup.exe /S, two\n"
      "TempMode=Install now?,My Installer\n"
      "License=Terms\n"
      "{\nRead me.\n}\n"
      "Presetup=\"C:\\a b\\pre.exe\" -q\n"
      "Shortcut=D,\"My, App.exe\",Sub\n"
      "SavePath\n"
      "unknown=1\n"
      ";Title=comment\n");
  run_all_passes();
  // Each call is flattened to its name and arguments joined by bars, so one comparison covers the
  // order, the count and the arguments.
  std::vector<std::string> seen;
  for (const RecordedAction& call : calls()) {
    std::string line = call.name;
    for (const std::string& arg : call.args) line += "|" + arg;
    seen.push_back(line);
  }
  const std::vector<std::string> expected = {
      // EarlyFlags: only flags. ShowText:
      "caption|start|", "path|start|C:\\x",
      // LicenseText, on the license dialog:
      "caption|license|Terms",
      // TempFolder:
      "tempmode|start|Install now?,My Installer|Install now?|My Installer",
      // RunPresetup, DeleteFiles, MakeShortcuts, RunSetup (values unsplit, fields split):
      "presetup|\"C:\\a b\\pre.exe\" -q", "delete|*.bak", "shortcut|D|My, App.exe|Sub|||",
      "setup|setup.exe /S, two"};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(sfx_settings.temp_mode);
  EXPECT_EQ(sfx_settings.silent, 2);  // TempMode in EarlyFlags raised level 0 to 2
  EXPECT_TRUE(sfx_settings.save_path);
  ASSERT_NE(sfx_settings.license_text, nullptr);
  EXPECT_STREQ(sfx_settings.license_text, "Read me.\r\n");
  // The braced block belongs to License, so it must not turn up in the Text output as well.
  EXPECT_EQ(sfx_settings.text_html, nullptr);
}

// Case is ignored, but the whole keyword must match, blanks included: of five lines only the first
// two act.
TEST_F(ScriptPassTest, KeywordCaseAndUntrimmedKeywords) {
  set_script("path=C:\\one\nPATH=C:\\two\n Path=C:\\no\nPath =C:\\no\nPathX=C:\\no\n");
  run_script_pass(window_for(ShowText), ShowText);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].args[1], "C:\\one");
  EXPECT_EQ(calls()[1].args[1], "C:\\two");
}

TEST_F(ScriptPassTest, PathValueArrivesExpanded) {
  ASSERT_TRUE(sys_set_environment("SFXTEST_PF", "C:\\Program Files"));
  set_script("Path=%SFXTEST_PF%\\App\n");
  run_script_pass(window_for(ShowText), ShowText);
  // The variable is removed before the first assertion that could leave the test, so a failure
  // can't pass it on to other tests.
  sys_set_environment("SFXTEST_PF", nullptr);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].args[1], "C:\\Program Files\\App");
}

TEST_F(ScriptPassTest, TextCommandsJoinWithBreaks) {
  set_script("Text=Hello\nText\n{\nWorld   \n}\n");
  run_script_pass(window_for(ShowText), ShowText);
  ASSERT_NE(sfx_settings.text_html, nullptr);
  // The break goes in front of a text when one is already there, never behind it. The CR LF at the
  // end comes from the block, which also loses the blanks after "World".
  EXPECT_STREQ(sfx_settings.text_html, "Hello<br>World\r\n");

  reset_sfx_settings();
  set_script("Text=X\nText=Y\nText=Z\n");
  run_script_pass(window_for(ShowText), ShowText);
  EXPECT_STREQ(sfx_settings.text_html, "X<br>Y<br>Z");

  reset_sfx_settings();
  set_script("Text=\nText=b\n");  // an empty value is a text, not a block
  run_script_pass(window_for(ShowText), ShowText);
  EXPECT_STREQ(sfx_settings.text_html, "<br>b");

  reset_sfx_settings();
  set_script("Text\n\n{\nx\n}\n");  // a blank line before the brace: the brace is text
  run_script_pass(window_for(ShowText), ShowText);
  EXPECT_STREQ(sfx_settings.text_html, "\r\n{\r\nx\r\n");

  // Text acts only in ShowText.
  reset_sfx_settings();
  set_script("Text=a\n");
  run_script_pass(window_for(TempFolder), TempFolder);
  EXPECT_EQ(sfx_settings.text_html, nullptr);
}

// Reading a block doesn't move the command scan past it. The scan goes on with the line after
// Text, so the block's lines are taken as text and then also act as commands.
TEST_F(ScriptPassTest, BlockLinesAreCommandsToo) {
  set_script("Text\n{\nOverwrite=2\nTitle=In block\n}\n");
  run_script_pass(window_for(ShowText), ShowText);
  EXPECT_STREQ(sfx_settings.text_html, "Overwrite=2\r\nTitle=In block\r\n");
  EXPECT_TRUE(sfx_settings.skip_existing);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].args[1], "In block");
}

TEST_F(ScriptPassTest, SilentAgainstTheSwitches) {
  struct Case {
    int32_t before;
    const char* script;
    int32_t after;
  };
  // Level 1 is locked however it was reached, so a script's own Silent=1 also withstands a later
  // Silent=0. Other levels can be replaced, and a value without a number counts as 2.
  const Case cases[] = {
      {1, "Silent=0\n", 1},  // /S: level 1 is never changed
      {2, "Silent=0\n", 0},  // /S2
      {0, "Silent\n", 2},      {0, "Silent=\n", 2}, {0, "Silent=x\n", 2},
      {0, "Silent=7\n", 7},    {0, "Silent=1\nSilent=0\n", 1},
      {0, "Silent=3\nSilent=0\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    reset_sfx_settings();
    sfx_settings.silent = c.before;
    set_script(c.script);
    run_script_pass(window_for(DeleteFiles), DeleteFiles);  // any pass
    EXPECT_EQ(sfx_settings.silent, c.after);
  }
}

TEST_F(ScriptPassTest, OverwriteAndUpdateModes) {
  struct Case {
    const char* script;
    bool overwrite_all;
    bool skip_existing;
    bool update;
    bool freshen;
  };
  // The two overwrite flags exclude each other, and a value such as 3 leaves both as they were.
  // The update flags go by the first letter in either case and add up: F then U sets both, and
  // another letter clears both.
  const Case cases[] = {
      {"Overwrite\n", true, false, false, false},
      {"Overwrite=1x\n", true, false, false, false},
      {"Overwrite=2\n", false, true, false, false},
      {"Overwrite=2\nOverwrite=3\n", false, true, false, false},
      {"Overwrite=1\nOverwrite=0\n", false, false, false, false},
      {"Overwrite=2\nOverwrite=\n", true, false, false, false},
      {"Update=u\n", false, false, true, false},
      {"Update=Fresh\n", false, false, false, true},
      {"Update=F\nUpdate=U\n", false, false, true, true},
      {"Update=F\nUpdate=U\nUpdate=x\n", false, false, false, false},
      {"Update\n", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    reset_sfx_settings();
    set_script(c.script);
    // No window is passed: these flags need none.
    run_script_pass(nullptr, RunSetup);
    EXPECT_EQ(sfx_settings.overwrite_all, c.overwrite_all);
    EXPECT_EQ(sfx_settings.skip_existing, c.skip_existing);
    EXPECT_EQ(sfx_settings.update_mode, c.update);
    EXPECT_EQ(sfx_settings.freshen_mode, c.freshen);
  }
}

TEST_F(ScriptPassTest, TempModeFlagsAndQuestion) {
  sfx_settings.silent = 1;
  set_script("TempMode\n");
  run_script_pass(window_for(EarlyFlags), EarlyFlags);
  EXPECT_TRUE(sfx_settings.temp_mode);
  EXPECT_EQ(sfx_settings.silent, 1);  // only level 0 becomes 2
  EXPECT_TRUE(calls().empty());
  run_script_pass(window_for(TempFolder), TempFolder);
  ASSERT_EQ(calls().size(), 1u);
  // The question gets the dialog, the whole value and its two fields; a bare TempMode still calls
  // it, with empty strings.
  EXPECT_EQ(calls()[0].args, (std::vector<std::string>{"start", "", "", ""}));

  // A Silent line in a later pass can undo the level TempMode set.
  reset_sfx_settings();
  set_script("TempMode=Go?@Caption\nSilent=0\n");
  sfx_settings.silent = 0;
  // Both lines act within this one pass: TempMode raises 0 to 2, then Silent=0 sets it back.
  run_script_pass(window_for(EarlyFlags), EarlyFlags);
  EXPECT_EQ(sfx_settings.silent, 0);
}

TEST_F(ScriptPassTest, LicenseCaptionAndLaterLicenseReplaces) {
  // The value of License is a caption, and its text is always read from the lines below. The
  // second text has no brace, so it runs to the end of the script, and it replaces the first where
  // Text would join them.
  set_script("License\n{\nfirst\n}\nLicense=Second terms\nsecond\n");
  run_script_pass(window_for(LicenseText), LicenseText);
  ASSERT_EQ(calls().size(), 1u);  // no caption for the empty value
  EXPECT_EQ(calls()[0].args, (std::vector<std::string>{"license", "Second terms"}));
  ASSERT_NE(sfx_settings.license_text, nullptr);
  EXPECT_STREQ(sfx_settings.license_text, "second\r\n");
}

TEST_F(ScriptPassTest, ShortcutWithMissingFields) {
  set_script("Shortcut=P,app.exe\nShortcut=,\"a,b\" ,  \"\",desc,\"name\",icon.ico,extra\n");
  run_script_pass(window_for(MakeShortcuts), MakeShortcuts);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].args, (std::vector<std::string>{"P", "app.exe", "", "", "", ""}));
  // Blanks before a field are dropped, but the one behind the closing quote stays, giving "a,b ".
  // The seventh field is ignored.
  EXPECT_EQ(calls()[1].args, (std::vector<std::string>{"", "a,b ", "", "desc", "name", "icon.ico"}));
}

TEST_F(ScriptPassTest, BareCarriageReturnsAndTheTerminator) {
  set_script(std::string("Title=A\rSilent=1\r", 17));
  run_script_pass(window_for(ShowText), ShowText);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].args[1], "A");
  EXPECT_EQ(sfx_settings.silent, 1);

  reset_sfx_settings();
  // The explicit length keeps the NUL and what follows it in the string; without it the
  // construction would stop at the NUL and the case would prove nothing.
  set_script(std::string("Title=B\r\0Silent=1\n", 18));
  run_script_pass(window_for(ShowText), ShowText);
  EXPECT_EQ(sfx_settings.silent, 0);
}

TEST_F(ScriptPassTest, OverLongLineActsInPieces) {
  // "Title=" and 4,090 characters make 4,096, the most one piece holds, so the cut falls exactly
  // before "Silent=3".
  std::string caption(4090, 'c');
  set_script("Title=" + caption + "Silent=3\n");
  run_script_pass(window_for(ShowText), ShowText);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].args[1], caption);
  EXPECT_EQ(sfx_settings.silent, 3);  // the rest of the line is a line of its own
}

TEST_F(ScriptPassTest, NoScriptDoesNothing) {
  sfx_settings.silent = 2;
  run_all_passes();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(sfx_settings.silent, 2);
  EXPECT_EQ(sfx_settings.text_html, nullptr);
}

TEST_F(ScriptPassTest, NullActionsIgnoreTheirCommands) {
  // Only the commands that need an action are lost; flags such as TempMode's are still set by the
  // pass itself.
  script_actions = ScriptActions{};
  set_script("Title=x\nPath=y\nDelete=z\nSetup=s\nPresetup=p\nShortcut=a,b\nTempMode=q\nSilent=4\n");
  run_all_passes();
  EXPECT_EQ(sfx_settings.silent, 4);
  EXPECT_TRUE(sfx_settings.temp_mode);
}

TEST_F(ScriptPassTest, TextHtmlStaysBounded) {
  // Every Text line reads the rest of the script as its block: without a bound, 40 of them over a
  // 60,000-character tail would build 2.4 MB. Blocks are cut at the last line that fits.
  std::string script;
  for (int i = 0; i < 40; ++i) script += "Text\n";
  std::string line(99, 't');
  for (int i = 0; i < 600; ++i) script += line + "\n";
  set_script(script);
  run_script_pass(window_for(ShowText), ShowText);
  ASSERT_NE(sfx_settings.text_html, nullptr);
  uint32_t length = str_length(sfx_settings.text_html);
  EXPECT_LE(length, static_cast<uint32_t>(TextHtmlLimit));
  // A block line takes 99 characters and CR LF, 101 in all, and a break four more. A gap of 110
  // would have had room for another line.
  EXPECT_GT(length, static_cast<uint32_t>(TextHtmlLimit) - 110);
  EXPECT_EQ(length, sfx_settings.text_html_length);
  EXPECT_LE(length + 5, sfx_settings.text_html_capacity);
  // The text ends with a whole line: neither a part of one nor a break without a text behind it.
  EXPECT_EQ(sfx_settings.text_html[length - 1], '\n');

  // Once full, an inline text that does not fit is dropped.
  std::string before = sfx_settings.text_html;
  // The 200 characters exceed the gap of less than 110 left above. The text is dropped whole,
  // without leaving its break behind.
  set_script("Text=" + std::string(200, 'i') + "\n");
  run_script_pass(window_for(ShowText), ShowText);
  EXPECT_EQ(before, sfx_settings.text_html);
}

TEST_F(ScriptPassTest, TextSetElsewhereIsMeasuredAgain) {
  const char outside[] = "intro";
  // Only the pointer is set here, not text_html_length, so the pass has to find the end of "intro"
  // itself before it appends. The size includes the terminator.
  sfx_settings.text_html = static_cast<char*>(mem_alloc(sizeof outside));
  memcpy(sfx_settings.text_html, outside, sizeof outside);
  set_script("Text=more\nText=end\n");
  run_script_pass(window_for(ShowText), ShowText);
  EXPECT_STREQ(sfx_settings.text_html, "intro<br>more<br>end");

  release_text_html();
  EXPECT_EQ(sfx_settings.text_html, nullptr);
  // The same script runs again after the release. A length kept from the old text would put the
  // new one in the wrong place, and "more" must come without a break in front.
  run_script_pass(window_for(ShowText), ShowText);
  EXPECT_STREQ(sfx_settings.text_html, "more<br>end");
}
