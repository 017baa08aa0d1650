// The Install sequence over a built archive, with recorders for the actions, the install steps and
// the dialog: the order of the steps, what a refused destination, an error and a stop leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/exit_status.h"
#include "platform/file_fixture.h"
#include "script/install_steps.h"
#include "script/script_fixture.h"
#include "ui/install_flow.h"
#include "zip/frontend.h"
#include "zip/info_log.h"
#include "zip/stop_state.h"
#include "zip/zip_builder.h"

namespace {

// Each test sets a script, packs members into a zip and passes it to run_install, then checks the
// notes left behind and the files on disk. The recorders capture nothing and reach the test only
// through these globals, which SetUp resets first. All of them append to the one steps vector, so
// the order across script actions, window calls and log lines can be compared. Extraction is real
// and lands in the out folder that SetUp enters.
std::vector<std::string> steps;
DestinationCheck destination_answer;
bool stop_at_first_member;

void note(const std::string& s) { steps.push_back(s); }

class InstallFlow : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    steps.clear();
    destination_answer = DestinationUsable;
    stop_at_first_member = false;
    // Stop state, error count and exit status outlive a test, so a stopped or failed run would
    // otherwise colour the next one.
    stop_state = StopRunning;
    info_log.error_count = 0;
    reset_exit_status();
    script_actions.run_program = [](char* command, bool presetup) { note((presetup ? "presetup " : "setup ") + std::string(command)); };
    script_actions.delete_matching = [](const char* value) { note("delete " + std::string(value)); };
    script_actions.make_shortcut = [](const char* const* fields) { note("shortcut " + std::string(fields[0])); };
    install_steps.check_destination = [](ScriptWindow, const char* folder) {
      note("check " + std::string(folder));
      return destination_answer;
    };
    install_steps.save_destination = [](const char* folder) { note("save " + std::string(folder)); };
    frontend = Frontend();
    frontend.log_append = [](bool error, const char* text) {
      note((error ? "error " : "log ") + std::string(text));
      // The stop is raised inside the log call, so it is already pending when the engine returns
      // to the first member.
      if (stop_at_first_member) stop_state = StopRequested;
    };
    window.prepare_log = [](ScriptWindow) { note("prepare"); };
    window.set_extracting = [](ScriptWindow, bool on) { note(on ? "extracting" : "idle"); };
    std::filesystem::create_directories(dir.native_path("out"));
    dir.enter("out");
  }
  void TearDown() override {
    install_steps = InstallSteps{};
    frontend = Frontend();
    stop_state = StopRunning;
    ScriptTest::TearDown();
  }
  // The archive lies beside out, not in it, so it cannot mix with extracted files. C:\dest is just
  // a name for the recorders to note.
  InstallOutcome install(const std::vector<TestMember>& members) {
    dir.write("arc.zip", build_zip(members));
    return run_install(nullptr, "C:\\dest", dir.path("arc.zip").c_str(), nullptr, window);
  }
  static TestMember member(const std::string& name, const std::string& data) {
    TestMember m;
    m.name = name;
    m.data = data;
    return m;
  }
  InstallWindow window = {};
  ScratchFolder dir;
};

const char Script[] = "SavePath\r\nPresetup=pre.exe\r\nDelete=old.txt\r\nShortcut=D,a.txt\r\nSetup=setup.exe\r\n";

TEST_F(InstallFlow, StepsRunInTheirOrder) {
  set_script(Script);
  sfx_settings.save_path = true;
  EXPECT_EQ(install({member("a.txt", "alpha"), member("b.txt", "beta")}), InstallRan);
  // Comparing whole vectors also rejects extra notes: one more log line would fail the test.
  const std::vector<std::string> expected = {
      "prepare",        "check C:\\dest", "save C:\\dest", "extracting",         "presetup pre.exe",
      "delete old.txt", "log Extracting a.txt",          "log Extracting b.txt", "shortcut D",
      "setup setup.exe", "idle"};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(exit_status.code, Clean);
  EXPECT_TRUE(dir.exists("out\\b.txt"));
}

TEST_F(InstallFlow, NoSavePathNoSave) {
  set_script("Setup=setup.exe\r\n");
  install({member("a.txt", "alpha")});
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "save C:\\dest"), 0);
  EXPECT_EQ(steps.back(), "idle");
}

TEST_F(InstallFlow, EndedDestinationRunsNothingElse) {
  set_script(Script);
  sfx_settings.save_path = true;
  destination_answer = DestinationEnded;
  EXPECT_EQ(install({member("a.txt", "alpha")}), InstallDialogEnded);
  // There is no "idle" because "extracting" was never noted: the run ends before the window
  // changes state.
  const std::vector<std::string> expected = {"prepare", "check C:\\dest"};
  EXPECT_EQ(steps, expected);
  EXPECT_FALSE(dir.exists("out\\a.txt"));
}

TEST_F(InstallFlow, ErrorKeepsShortcutsAndSkipsSetup) {
  set_script(Script);
  TestMember bad = member("a.txt", "alpha");
  bad.crc_override = true;
  // Flipping the lowest bit makes the stored CRC differ from the real one whatever the data is.
  bad.crc = test_crc(bad.data) ^ 1;
  install({bad});
  EXPECT_EQ(exit_status.code, Corrupt);
  EXPECT_GT(info_log.error_count, 0);
  // Only presence is checked here, since the failure adds log lines whose text this test leaves
  // open.
  EXPECT_NE(std::find(steps.begin(), steps.end(), "shortcut D"), steps.end());
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "setup setup.exe"), steps.end());
}

TEST_F(InstallFlow, StopKeepsShortcutsAndSkipsSetup) {
  set_script(Script);
  stop_at_first_member = true;
  install({member("a.txt", "alpha"), member("b.txt", "beta")});
  EXPECT_EQ(exit_status.code, Cancelled);
  // The first member's log line requests the stop, so a line for b.txt would mean that the engine
  // went on.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "log Extracting b.txt"), 0);
  EXPECT_NE(std::find(steps.begin(), steps.end(), "shortcut D"), steps.end());
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "setup setup.exe"), steps.end());
}

}  // namespace
