// What the script tests share: a clean settings record, a script set from a string, and action
// recorders that log every call the passes make.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mem.h"
#include "platform/str.h"
#include "script/actions.h"
#include "script/script_pass.h"
#include "script/settings.h"

// Lets the script passes run in a test with no real effect: SetUp resets the settings, empties the
// shared call list and fills script_actions with recorders that append a RecordedAction instead of
// acting. A test then stores a script with set_script, runs one pass or all of them, and compares
// calls() with what it expects. The list is a function-local static that outlives a single test,
// so SetUp and TearDown both clear it; TearDown also puts an empty action table back.
struct RecordedAction {
  std::string name;
  std::vector<std::string> args;
};

inline std::vector<RecordedAction>& recorded_actions() {
  static std::vector<RecordedAction> calls;
  return calls;
}

// Treats the window as a C string, which holds for the names window_for hands out but not for a
// real window handle. Null needs its own text, since a std::string cannot be built from a null
// pointer.
inline std::string window_name(ScriptWindow window) { return window ? static_cast<const char*>(window) : "(null)"; }

inline void install_recorders() {
  script_actions.set_caption = [](ScriptWindow w, const char* text) {
    recorded_actions().push_back({"caption", {window_name(w), text}});
  };
  script_actions.apply_path = [](ScriptWindow w, const char* value) {
    recorded_actions().push_back({"path", {window_name(w), value}});
  };
  script_actions.delete_matching = [](const char* value) { recorded_actions().push_back({"delete", {value}}); };
  script_actions.run_program = [](char* command, bool presetup) {
    recorded_actions().push_back({presetup ? "presetup" : "setup", {command}});
  };
  script_actions.prepare_temp_folder = [](ScriptWindow w, const char* value, const char* first, const char* second) {
    recorded_actions().push_back({"tempmode", {window_name(w), value, first, second}});
  };
  script_actions.make_shortcut = [](const char* const* fields) {
    // Copies all six fields into strings, so the record does not depend on the caller's pointers
    // after the call.
    std::vector<std::string> args(fields, fields + 6);
    recorded_actions().push_back({"shortcut", args});
  };
}

inline void set_script(const std::string& text) {
  mem_free(sfx_settings.script_text);
  sfx_settings.script_text = static_cast<char*>(mem_alloc(static_cast<uint32_t>(text.size() + 1)));
  // Copies the final null as well: "ab" takes three bytes, while script_length below is 2.
  memcpy(sfx_settings.script_text, text.c_str(), text.size() + 1);
  sfx_settings.script_length = static_cast<uint32_t>(text.size());
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_sfx_settings();
    recorded_actions().clear();
    install_recorders();
  }
  void TearDown() override {
    reset_sfx_settings();
    script_actions = ScriptActions{};
    recorded_actions().clear();
  }
  // Runs the passes of a complete installation in their order.
  void run_all_passes() {
    for (ScriptPass pass : installation_passes) run_script_pass(window_for(pass), pass);
  }
  // The recorders name the window: "start", "license" or "(null)".
  static ScriptWindow window_for(ScriptPass pass) {
    static char start[] = "start";
    static char license[] = "license";
    switch (pass_window(pass)) {
      case PassWindow::StartDialog: return start;
      case PassWindow::LicenseDialog: return license;
      case PassWindow::NoWindow: break;
    }
    return nullptr;
  }
  std::vector<RecordedAction>& calls() { return recorded_actions(); }
};
