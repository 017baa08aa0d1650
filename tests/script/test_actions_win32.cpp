// The Windows installer actions called directly, as the start dialog and the script passes call
// them, and read back through the system: the registry, the shell-link object, the files, and the
// record that a started program writes (arg_recorder.h).
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/switches.h"
#include "arg_recorder.h"
#include "platform/exit_status.h"
#include "platform/file_fixture.h"
#include "platform/str.h"
#include "script/actions.h"
#include "script/actions_win32.h"
#include "script/elevated_child_win32.h"
#include "script/install_steps.h"
#include "script/saved_path_name.h"
#include "script/script_line.h"
#include "script/settings.h"
#include "script/special_folder_win32.h"
#include "zip/info_log.h"
#include "zip/stop_state.h"

namespace {

// Started again by the elevated restart (the restart starts this module's own file): record the
// command line and end before any test runs.
struct RestartChild {
  // Runs during static initialization, before main and so before gtest starts. If the restarted
  // copy went on to the tests, it would reach the denied-destination test and restart itself
  // again.
  RestartChild() {
    if (strstr(GetCommandLineA(), " -el -s2 ")) record_and_exit();
  }
} restart_child;

// The folder of the test program itself, without a final backslash. The tests copy
// arg_recorder.exe from here, so both programs have to lie in the same folder.
std::string program_folder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string s = path;
  return s.substr(0, s.find_last_of('\\'));
}

// Gives an empty map if the file does not appear within wait_ms, which the callers take as "the
// program did not run".
std::map<std::string, std::string> read_record(const std::string& path, int wait_ms = 10000) {
  std::map<std::string, std::string> record;
  for (int waited = 0; GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && waited < wait_ms; waited += 20)
    Sleep(20);
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first "=" only, so a recorded command line that contains "=" itself stays
    // whole.
    size_t eq = line.find('=');
    if (eq != std::string::npos) record[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return record;
}

std::string current_folder() {
  char folder[MAX_PATH];
  GetCurrentDirectoryA(sizeof folder, folder);
  return folder;
}

// A stand-in for the start dialog's folder box: a combo box with id 101 under a message-only
// window, which needs no display.
class FolderBox {
 public:
  FolderBox() {
    parent_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // A CBS_DROPDOWN box has an edit field besides its list, and the two can differ: text() reads
    // the field and items() the list. For a child window the menu argument carries the control id.
    combo_ = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 200, 200, parent_,
                             reinterpret_cast<HMENU>(101), nullptr, nullptr);
  }
  // Windows destroys child windows with their parent, so the combo box needs no call of its own.
  ~FolderBox() { DestroyWindow(parent_); }
  ScriptWindow dialog() const { return parent_; }
  bool ok() const { return parent_ && combo_; }
  std::string text() const {
    char text[1024] = "";
    // The buffer starts empty, so a failed read gives an empty string.
    GetWindowTextA(combo_, text, sizeof text);
    return text;
  }
  std::vector<std::string> items() const {
    std::vector<std::string> items;
    LRESULT count = SendMessageA(combo_, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char item[1024];
      SendMessageA(combo_, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      items.push_back(item);
    }
    return items;
  }

 private:
  HWND parent_;
  HWND combo_;
};

// Answers the message boxes of this process while it lives: records each one's caption and text
// and presses `button`. Without a display no box appears (MessageBox returns at once).
class MessageBoxAnswer {
 public:
  explicit MessageBoxAnswer(int button) : button_(button), stop_(false), worker_([this] { run(); }) {}
  // The thread uses the members of this object, so it has to end before they are destroyed. The
  // join can take as long as one round of the loop, about a third of a second after an answered
  // box.
  ~MessageBoxAnswer() {
    stop_ = true;
    worker_.join();
  }
  std::vector<std::pair<std::string, std::string>> seen() {
    // The worker may be adding an entry at this moment, so the list is copied under the lock and
    // the caller gets its own copy.
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  struct Search {
    HWND found;
  };
  static BOOL CALLBACK find(HWND window, LPARAM param) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char cls[64];
    // "#32770" is the window class of system dialogs, message boxes included. The process check
    // keeps the answer away from dialogs of other programs on the same desktop.
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && GetClassNameA(window, cls, sizeof cls) &&
        strcmp(cls, "#32770") == 0) {
      reinterpret_cast<Search*>(param)->found = window;
      // FALSE ends the enumeration at the first match; TRUE goes on to the next window.
      return FALSE;
    }
    return TRUE;
  }
  void run() {
    while (!stop_) {
      Search search{nullptr};
      EnumWindows(find, reinterpret_cast<LPARAM>(&search));
      if (search.found) {
        char caption[1024] = "", text[4096] = "";
        GetWindowTextA(search.found, caption, sizeof caption);
        // The text of a message box is in the static control with the id 0xFFFF, while the caption
        // is the window's own text.
        GetDlgItemTextA(search.found, 0xFFFF, text, sizeof text);
        {
          // The lock covers only the append, so seen() is not held up during the pause below.
          std::lock_guard<std::mutex> lock(mutex_);
          seen_.emplace_back(caption, text);
        }
        // WM_COMMAND with the button's id is what a click would send. It is posted, not sent, so
        // this thread does not wait for the box to handle it.
        PostMessageA(search.found, WM_COMMAND, button_, 0);
        // Gives the box time to close. Without the pause the next round could find the same box
        // again and record it twice, and the tests expect exactly one entry.
        Sleep(300);
      }
      Sleep(20);
    }
  }
  int button_;
  std::atomic<bool> stop_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> seen_;
  // Must stay the last member: members are constructed in the order of their declaration, and the
  // thread starts at once and uses the flag, the mutex and the list.
  std::thread worker_;
};

bool have_display() {
  // Unlike the message-only window of FolderBox, a top-level window needs a display, so its
  // creation serves as the test. It has no WS_VISIBLE and does not appear.
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!window) return false;
  DestroyWindow(window);
  return true;
}

class Win32Actions : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_sfx_settings();
    reset_exit_status();
    info_log.error_count = 0;
    stop_state = StopRunning;
    // Both tables are emptied before the real actions go in, so a recorder or other entry from an
    // earlier test cannot remain.
    script_actions = ScriptActions();
    install_steps = InstallSteps();
    install_win32_actions();
    saved_cwd = current_folder();
  }
  void TearDown() override {
    // Windows does not remove a folder that is the current directory of a process, so the scratch
    // folder is left before the fixture is destroyed.
    SetCurrentDirectoryA(saved_cwd.c_str());
    reset_sfx_settings();
    // Keeps the next test from using the handle of a window that this one has already destroyed.
    main_dialog = nullptr;
  }
  ScratchFolder scratch;
  std::string saved_cwd;
};

// ---- Destination and the remembered folder -----------------------------------------------------

std::string reg_query_output(const std::string& value_name) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  // The process id keeps test runs that go on at the same time from sharing one output file.
  std::string out_path = std::string(temp) + "sfx_reg_query_" + std::to_string(GetCurrentProcessId()) + ".txt";
  // The TRUE makes the file handle inheritable. Together with the TRUE passed to CreateProcessA it
  // lets reg.exe write to the file; with only one of them the output would be lost.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  std::string command = "reg.exe query \"HKCU\\Software\\Velkar SFX\" /v \"" + value_name + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process = {};
  // CreateProcessA takes the command line as a writable, null-terminated buffer, which a const
  // string cannot supply.
  std::vector<char> line(command.begin(), command.end());
  line.push_back(0);
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  // The started program had its own inherited copy of the handle. This one has to be closed as
  // well, since it does not share deletion and would block the DeleteFileA below.
  CloseHandle(out);
  std::ifstream in(out_path);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  DeleteFileA(out_path.c_str());
  return text.str();
}

// Failures come back as texts in angle brackets, so a failed comparison shows whether the key, the
// value or the type was wrong.
std::string registry_value(const std::string& value_name) {
  char data[1024] = "";
  DWORD size = sizeof data;
  DWORD type = 0;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SavedPathKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "<no key>";
  LONG result = RegQueryValueExA(key, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return "<no value>";
  return type == REG_SZ ? std::string(data) : "<not REG_SZ>";
}

void delete_registry_value(const std::string& value_name) {
  HKEY key;
  // If the key cannot be opened, there is nothing to remove, and that is no failure of the test.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SavedPathKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, value_name.c_str());
  RegCloseKey(key);
}

std::string program_files() {
  char data[1024] = "";
  DWORD size = sizeof data;
  RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", RRF_RT_REG_SZ,
               nullptr, data, &size);
  return data;
}

TEST_F(Win32Actions, PathCommandResolvesAndFillsTheFolderBox) {
  FolderBox box;
  ASSERT_TRUE(box.ok());
  std::string pf = program_files();
  ASSERT_FALSE(pf.empty());
  struct Case {
    const char* value;
    std::string destination;
  } cases[] = {
      {"C:\\Tools\\App", "C:\\Tools\\App"},
      {"\"C:\\Tools\\App\"", "C:\\Tools\\App"},
      {".\\Sub", "Sub"},
      {"MyApp", pf + "\\MyApp"},
      {"\\\\server\\share\\App", "\\\\server\\share\\App"},
      {"", pf + "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A new box for each row, because entries from earlier rows would stay in the list and the
    // check for exactly one item would fail.
    FolderBox fresh;
    script_actions.apply_path(fresh.dialog(), c.value);
    EXPECT_EQ(fresh.text(), c.destination);
    EXPECT_EQ(sfx_settings.script_path, c.destination);
    // SavePath is off here, so no remembered folder may appear beside the resolved one.
    EXPECT_EQ(fresh.items(), std::vector<std::string>{c.destination});
  }
  // /D wins: nothing changes, nothing is listed.
  reset_sfx_settings();
  str_copy_safe(sfx_settings.dest_override, "D:\\Given", sizeof sfx_settings.dest_override);
  script_actions.apply_path(box.dialog(), "C:\\Tools\\App");
  EXPECT_EQ(box.text(), "");
  EXPECT_TRUE(box.items().empty());
  EXPECT_STREQ(sfx_settings.script_path, "");
}

TEST_F(Win32Actions, SavePathWritesAndReadsTheValueKeyedByTheScriptPath) {
  std::string script_path = "C:\\Velkar Test " + std::to_string(GetCurrentProcessId()) + "\\App";
  char name[SettingsPathSize];
  // The value's name comes from the script's path, not from the folder the user chose. With
  // process id 42 it is "C%%Velkar Test 42%App". The id keeps this run away from others and from
  // real entries.
  saved_path_value_name(name, script_path.c_str());
  // A run that was broken off may have left the value behind, and the first check needs it to be
  // absent.
  delete_registry_value(name);

  // Without SavePath nothing is written or read.
  str_copy_safe(sfx_settings.script_path, script_path.c_str(), sizeof sfx_settings.script_path);
  install_steps.save_destination("D:\\Other");
  // Nothing written: no value, or no key at all in a prefix where nothing was ever saved.
  std::string nothing = registry_value(name);
  EXPECT_TRUE(nothing == "<no value>" || nothing == "<no key>") << nothing;

  sfx_settings.save_path = true;
  install_steps.save_destination("D:\\Other");
  EXPECT_EQ(registry_value(name), "D:\\Other");
  // Reads the value a second time through reg.exe, which takes the key as written text. An error
  // shared by the writer and registry_value, such as a wrong key, would show here.
  std::string listed = reg_query_output(name);
  EXPECT_NE(listed.find(name), std::string::npos) << listed;
  EXPECT_NE(listed.find("REG_SZ"), std::string::npos) << listed;
  EXPECT_NE(listed.find("D:\\Other"), std::string::npos) << listed;

  // The next run: the edit field shows the remembered folder, the list offers both.
  reset_sfx_settings();
  sfx_settings.save_path = true;
  FolderBox box;
  script_actions.apply_path(box.dialog(), script_path.c_str());
  EXPECT_EQ(box.text(), "D:\\Other");
  // The order matters: the script's own folder comes first and the remembered one second, although
  // the edit field shows the second.
  EXPECT_EQ(box.items(), (std::vector<std::string>{script_path, "D:\\Other"}));
  char path[SettingsPathSize];
  str_copy_safe(path, script_path.c_str(), sizeof path);
  // The buffer is both input and output: it goes in with the script's path, which gives the name
  // of the value, and comes back with the remembered folder.
  install_steps.load_saved_path(path);
  EXPECT_STREQ(path, "D:\\Other");

  // Without SavePath the value is not read.
  reset_sfx_settings();
  FolderBox plain;
  script_actions.apply_path(plain.dialog(), script_path.c_str());
  EXPECT_EQ(plain.text(), script_path);
  EXPECT_EQ(plain.items(), std::vector<std::string>{script_path});
  // The value lies in the real registry of the user who runs the tests, so the test takes it out
  // again.
  delete_registry_value(name);
}

// ---- Setup and Presetup -------------------------------------------------------------------------

class Programs : public Win32Actions {
 protected:
  void SetUp() override {
    // The base runs first, as it installs the real actions and saves the current directory, which
    // is changed at the end of this method.
    Win32Actions::SetUp();
    ASSERT_TRUE(CopyFileA((program_folder() + "\\arg_recorder.exe").c_str(), scratch.path("rec.exe").c_str(), FALSE));
    std::filesystem::create_directories(scratch.native_path("My Tools"));
    ASSERT_TRUE(CopyFileA((program_folder() + "\\arg_recorder.exe").c_str(),
                          scratch.path("My Tools\\run me.exe").c_str(), FALSE));
    record = scratch.path("record.txt");
    // Started programs inherit these variables. SFX_RECORD tells the recorder where to write; the
    // other two are there so that a test can check that they arrive unchanged.
    SetEnvironmentVariableA("SFX_RECORD", record.c_str());
    SetEnvironmentVariableA("sfxname", "C:\\somewhere\\installer.exe");
    SetEnvironmentVariableA("sfxcmd", "\"C:\\somewhere\\installer.exe\" /s2 -d\"x y\"");
    ASSERT_TRUE(SetCurrentDirectoryA(scratch.win.c_str()));
  }
  void TearDown() override {
    // A null value removes the variable. The environment belongs to the whole test process, so
    // programs started by later tests would otherwise inherit it.
    SetEnvironmentVariableA("SFX_RECORD", nullptr);
    SetEnvironmentVariableA("SFX_RECORD_SLEEP", nullptr);
    SetEnvironmentVariableA("sfxname", nullptr);
    SetEnvironmentVariableA("sfxcmd", nullptr);
    Win32Actions::TearDown();
  }
  // Runs one command as the pass does (a ScriptValueSize buffer) and returns what the program saw.
  std::map<std::string, std::string> run(const char* command, bool presetup, int wait_ms = 10000) {
    // Removes the record of the previous run; read_record would otherwise find it at once and
    // report old values.
    DeleteFileA(record.c_str());
    char buffer[ScriptValueSize];
    // run_program takes a writable buffer, so the constant text is copied first.
    str_copy_safe(buffer, command, sizeof buffer);
    script_actions.run_program(buffer, presetup);
    return read_record(record, wait_ms);
  }
  std::string record;
};

TEST_F(Programs, ParametersEnvironmentAndFolder) {
  struct Case {
    const char* command;
    bool presetup;
    const char* setup_params;
    std::string started;  // the program's path as the shell passes it
    const char* arguments;
  } cases[] = {
      {"rec.exe /S", false, "", scratch.path("rec.exe"), "/S"},
      {"rec.exe/S -x", false, "", scratch.path("rec.exe"), "/S -x"},
      // The closing quote becomes the name's end; the space after it stays with the parameters.
      {"\"My Tools\\run me.exe\" -a \"b c\"", false, "", scratch.path("My Tools\\run me.exe"), " -a \"b c\""},
      {"rec.exe /S", false, "-q \"quoted\"", scratch.path("rec.exe"), "-q \"quoted\""},  // /SP replaces
      {"rec.exe", false, "-q", scratch.path("rec.exe"), "-q"},                           // or supplies
      {"rec.exe /own", true, "-q", scratch.path("rec.exe"), "/own"},                     // not for Presetup
      {"rec /x", true, "", "rec", "/x"},  // Presetup's ".exe" rule: the shell finds rec.exe
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Set for every row, also when empty, because the settings are not reset between rows and an
    // earlier row's parameters would replace this row's.
    str_copy_safe(sfx_settings.setup_params, c.setup_params, sizeof sfx_settings.setup_params);
    std::map<std::string, std::string> seen = run(c.command, c.presetup);
    ASSERT_FALSE(seen.empty()) << "the program did not run";
    std::string cmd = seen["cmd"];
    // The program's own path as the first token (the shell may quote it), then one space and the
    // parameters as they were handed over.
    char program[SwitchTokenSize];
    // The token reader takes off the program's path, quoted or not, and returns what follows. The
    // quoted row hands over " -a ..." with its own space, so two spaces are expected there after
    // the path.
    const char* rest = read_command_token(cmd.c_str(), program);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::string(rest), std::string(" ") + c.arguments) << cmd;
    EXPECT_EQ(std::string(program), c.started) << cmd;
    // The program starts in the current directory, not in its own folder: the row for "My
    // Tools\run me.exe" expects the scratch folder too.
    EXPECT_EQ(seen["cwd"], scratch.win);
    EXPECT_EQ(seen["sfxname"], "C:\\somewhere\\installer.exe");
    EXPECT_EQ(seen["sfxcmd"], "\"C:\\somewhere\\installer.exe\" /s2 -d\"x y\"");
  }
}

TEST_F(Programs, PresetupWithNeitherNameNorExeRunsNothing) {
  // The name exists only as "rec.exe"; "other" exists in no form.
  EXPECT_TRUE(run("other /x", true, 1500).empty());
  // A command of 1,014 characters or more is not run either.
  std::string long_command = "rec.exe " + std::string(1006, 'a');
  // "rec.exe " is 8 characters, and 1,006 more make exactly 1,014, the first length refused. As
  // nothing is expected to appear, the full 1.5 seconds pass each time.
  EXPECT_TRUE(run(long_command.c_str(), false, 1500).empty());
}

TEST_F(Programs, WaitsForPresetupAlwaysAndForSetupInTemporaryMode) {
  // The recorder delays its record by 800 ms. A call that returns without waiting therefore comes
  // back before the file exists, and that tells the rows apart.
  SetEnvironmentVariableA("SFX_RECORD_SLEEP", "800");
  struct Case {
    bool presetup;
    bool temp_mode;
    bool waits;
  } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.presetup) + std::to_string(c.temp_mode));
    sfx_settings.temp_mode = c.temp_mode;
    DeleteFileA(record.c_str());
    char command[ScriptValueSize] = "rec.exe /w";
    script_actions.run_program(command, c.presetup);
    // A program that was waited for has written its record by the time run_program returns.
    EXPECT_EQ(GetFileAttributesA(record.c_str()) != INVALID_FILE_ATTRIBUTES, c.waits);
    // In the row that does not wait, this lets the program finish its record. Otherwise the
    // program would still be at work in the scratch folder when the test ends.
    EXPECT_FALSE(read_record(record).empty());
  }
}

TEST_F(Programs, TheDialogIsHiddenWhileWaiting) {
  if (!have_display()) GTEST_SKIP() << "needs a display";
  HWND dialog = CreateWindowExA(0, "STATIC", "start dialog", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_TRUE(dialog);
  // run_program has no window argument; the dialog it hides is the one in main_dialog.
  main_dialog = dialog;
  SetEnvironmentVariableA("SFX_RECORD_SLEEP", "1500");
  std::atomic<bool> hidden_seen(false);
  std::atomic<bool> done(false);
  // run_program blocks this thread while it waits, so a second thread has to look at the window.
  // It looks every 20 ms, and the recorder's delay of 1,500 ms leaves ample time for it to be seen
  // hidden.
  std::thread watcher([&] {
    while (!done) {
      if (!IsWindowVisible(dialog)) hidden_seen = true;
      Sleep(20);
    }
  });
  char command[ScriptValueSize] = "rec.exe";
  script_actions.run_program(command, true);
  done = true;
  // The watcher has to end before the window is destroyed, since IsWindowVisible also gives false
  // for a window that no longer exists.
  watcher.join();
  EXPECT_TRUE(hidden_seen);
  EXPECT_TRUE(IsWindowVisible(dialog));  // shown again
  main_dialog = nullptr;
  DestroyWindow(dialog);
}

// ---- Shortcuts ----------------------------------------------------------------------------------

struct LinkData {
  // Stays false when the link cannot be opened, so a missing link is not mistaken for one with
  // empty fields.
  bool loaded = false;
  std::string path, arguments, description, icon, folder;
  int icon_index = -1;
};

LinkData read_link(const std::string& link) {
  LinkData data;
  CoInitialize(nullptr);
  IShellLinkA* shell_link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shell_link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      WCHAR wide[MAX_PATH];
      // IPersistFile takes a wide path, while the link's path is in the ANSI code page.
      MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
      if (SUCCEEDED(file->Load(wide, STGM_READ))) {
        char text[1024];
        data.loaded = true;
        // SLGP_RAWPATH returns the target as it was stored. The link is loaded but not resolved,
        // so the shell does not search for a moved target and change the answer.
        if (SUCCEEDED(shell_link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH))) data.path = text;
        if (SUCCEEDED(shell_link->GetArguments(text, sizeof text))) data.arguments = text;
        if (SUCCEEDED(shell_link->GetDescription(text, sizeof text))) data.description = text;
        if (SUCCEEDED(shell_link->GetIconLocation(text, sizeof text, &data.icon_index))) data.icon = text;
        if (SUCCEEDED(shell_link->GetWorkingDirectory(text, sizeof text))) data.folder = text;
      }
      file->Release();
    }
    // Both interfaces have to be released before CoUninitialize, which ends the use of COM that
    // CoInitialize began.
    shell_link->Release();
  }
  CoUninitialize();
  return data;
}

TEST_F(Win32Actions, ShortcutsOfEachKindReadBackThroughTheShellLink) {
  ASSERT_TRUE(SetCurrentDirectoryA(scratch.win.c_str()));
  scratch.write("app.exe", "x");
  scratch.write("app.ico", "x");
  // The links go into the real desktop and Start menu folders, so the process id keeps their names
  // apart from existing ones and from other runs.
  std::string tag = std::to_string(GetCurrentProcessId());
  std::string vendor = "Velkar Test " + tag;
  struct Case {
    std::vector<std::string> fields;
    int folder_id;
    std::string link;  // below the kind's folder
    std::string arguments, description, icon;
  } cases[] = {
      {{"D", "app.exe", "", "My application", "My App " + tag, ""}, CSIDL_DESKTOPDIRECTORY, "My App " + tag + ".lnk",
       "", "My application", ""},
      {{"P", "app.exe", vendor + "\\Product", "", "App", ""}, CSIDL_PROGRAMS, vendor + "\\Product\\App.lnk", "", "",
       ""},
      {{"s", "app.exe -x /y", vendor, "", "", "app.ico"}, CSIDL_STARTMENU, vendor + "\\y.lnk", "-x /y", "",
       scratch.path("app.ico")},
      {{"t", "app.exe", vendor, "", "Read me.lnk", ""}, CSIDL_STARTUP, vendor + "\\Read me.lnk", "", "", ""},
      {{"x", "app.exe/q", "", "", "Other " + tag, ""}, CSIDL_DESKTOPDIRECTORY, "Other " + tag + ".lnk", "/q", "", ""},
  };
  std::vector<std::string> made_folders;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const char* fields[ScriptFieldCount];
    // The pointers refer to the strings of this row, which outlive the call.
    for (int i = 0; i < 6; ++i) fields[i] = c.fields[i].c_str();
    script_actions.make_shortcut(fields);
    char folder[MAX_PATH];
    special_folder_path(folder, c.folder_id);
    // With an empty folder the link's path would begin at the root of the current drive, so the
    // test stops here.
    ASSERT_STRNE(folder, "");
    std::string link = std::string(folder) + "\\" + c.link;
    LinkData data = read_link(link);
    EXPECT_TRUE(data.loaded) << link;
    // The target stays the same in every row: the arguments in "app.exe -x /y" and "app.exe/q"
    // must not become part of it.
    EXPECT_EQ(data.path, scratch.path("app.exe"));
    EXPECT_EQ(data.arguments, c.arguments);
    EXPECT_EQ(data.description, c.description);
    EXPECT_EQ(data.icon, c.icon);
    if (!c.icon.empty()) {
      EXPECT_EQ(data.icon_index, 0);
    }
    // The link's working folder is the destination, which is the current directory here.
    EXPECT_EQ(data.folder, scratch.win);
    DeleteFileA(link.c_str());
    // Keeps the vendor folder, not the deeper "Product", so that one removal takes the whole
    // branch. It waits until all rows are done.
    if (c.fields[2].size()) made_folders.push_back(std::string(folder) + "\\" + vendor);
  }
  for (const std::string& f : made_folders) {
    std::error_code ec;
    // The error code version does not throw, so a folder that cannot be removed does not end the
    // test.
    std::filesystem::remove_all(f, ec);
  }
}

// ---- Temporary mode -----------------------------------------------------------------------------

std::string temp_path() {
  char temp[MAX_PATH];
  // GetTempPathA returns the path with a final backslash, so the tests add "KivSFX" directly.
  GetTempPathA(sizeof temp, temp);
  return temp;
}

class TempMode : public Win32Actions {
 protected:
  void TearDown() override {
    // A test may end inside the temporary folder it made, and Windows does not remove the current
    // directory. That is why this comes before the removal, although the base does it again.
    SetCurrentDirectoryA(saved_cwd.c_str());
    std::error_code ec;
    for (const std::string& f : cleanup) std::filesystem::remove_all(f, ec);
    Win32Actions::TearDown();
  }
  std::vector<std::string> cleanup;
};

TEST_F(TempMode, FreshFolderAtInstallRemovedAtTheEnd) {
  FolderBox box;
  sfx_settings.temp_mode = true;
  // This step only chooses a free name and shows it in the folder box; the folder itself is made
  // by check_destination.
  script_actions.prepare_temp_folder(box.dialog(), "", "", "");
  std::string prepared = box.text();
  // rfind with position 0 is a test for the beginning of the string.
  ASSERT_EQ(prepared.rfind(temp_path() + "KivSFX", 0), 0u) << prepared;
  EXPECT_EQ(GetFileAttributesA(prepared.c_str()), INVALID_FILE_ATTRIBUTES);  // not made yet
  // Skips the temp path and the six letters of "KivSFX", so "KivSFX3" gives 3. The number is read
  // rather than assumed to be 0, because the real temp folder may already hold others.
  int number = atoi(prepared.c_str() + temp_path().size() + 6);

  // Someone prepares that very folder, with a file in it, before Install.
  cleanup.push_back(prepared);
  ASSERT_TRUE(CreateDirectoryA(prepared.c_str(), nullptr));
  std::string planted = prepared + "\\planted.txt";
  std::ofstream(planted) << "theirs";

  // The folder now exists, so the check must not use it: the program's files would be mixed with
  // those of someone else. If number 3 was prepared, it makes and enters number 4.
  ASSERT_EQ(install_steps.check_destination(box.dialog(), prepared.c_str()), DestinationUsable);
  std::string made = current_folder();
  cleanup.push_back(made);
  EXPECT_EQ(made, temp_path() + "KivSFX" + std::to_string(number + 1));
  EXPECT_EQ(box.text(), made);  // the folder box names the folder in use
  // Gives the folder some content, so the removal has to delete files and not just an empty
  // folder.
  std::ofstream(made + "\\extracted.txt") << "ours";

  // The process is still inside the folder at this point, so the step has to leave it before it
  // can remove it.
  install_steps.remove_temp_folder();
  EXPECT_EQ(GetFileAttributesA(made.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA(planted.c_str()), INVALID_FILE_ATTRIBUTES);  // theirs untouched
}

TEST_F(TempMode, NumberingSkipsTakenNames) {
  sfx_settings.temp_mode = true;
  FolderBox first;
  // The first call finds out which number is free at the moment; the test then occupies that
  // number and the next.
  script_actions.prepare_temp_folder(first.dialog(), "", "", "");
  std::string name0 = first.text();
  int number = atoi(name0.c_str() + temp_path().size() + 6);
  // Listed before the folder is made, so a failed assertion further down still leaves it to be
  // cleaned up.
  cleanup.push_back(name0);
  std::string name1 = temp_path() + "KivSFX" + std::to_string(number + 1);
  cleanup.push_back(name1);
  ASSERT_TRUE(CreateDirectoryA(name0.c_str(), nullptr));
  std::ofstream(name1) << "a file takes the name too";
  FolderBox second;
  script_actions.prepare_temp_folder(second.dialog(), "", "", "");
  EXPECT_EQ(second.text(), temp_path() + "KivSFX" + std::to_string(number + 2));
}

TEST_F(TempMode, OnlyTheFolderThisProcessMadeIsRemoved) {
  sfx_settings.temp_mode = true;
  // A KivSFX folder that this process did not make, as the current directory.
  std::string other = temp_path() + "KivSFX_other_" + std::to_string(GetCurrentProcessId());
  cleanup.push_back(other);
  ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
  ASSERT_TRUE(SetCurrentDirectoryA(other.c_str()));
  // The folder is current and its name begins with "KivSFX", so neither of these may be reason
  // enough to delete it. What counts is that this process made it.
  install_steps.remove_temp_folder();
  EXPECT_NE(GetFileAttributesA(other.c_str()), INVALID_FILE_ATTRIBUTES);
  // Cancelled before Install: the current directory is not a temporary folder at all.
  ASSERT_TRUE(SetCurrentDirectoryA(scratch.win.c_str()));
  install_steps.remove_temp_folder();
  EXPECT_NE(GetFileAttributesA(scratch.win.c_str()), INVALID_FILE_ATTRIBUTES);

  // Made, entered, but the question was declined: nothing is removed.
  FolderBox box;
  script_actions.prepare_temp_folder(box.dialog(), "", "", "");
  ASSERT_EQ(install_steps.check_destination(box.dialog(), box.text().c_str()), DestinationUsable);
  std::string made = current_folder();
  cleanup.push_back(made);
  // The folder really is this process's own here, so the declined flag alone has to prevent the
  // removal. TearDown then deletes it through the cleanup list.
  sfx_settings.temp_declined = true;
  install_steps.remove_temp_folder();
  EXPECT_NE(GetFileAttributesA(made.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(TempMode, QuestionNoDeclines) {
  sfx_settings.temp_mode = true;
  bool display = have_display();
  struct Case {
    const char* value;
    const char* field0;
    const char* field1;
    const char* question;
    const char* caption;
  } cases[] = {
      {"Install now?,My Installer", "Install now?", "My Installer", "Install now?", "My Installer"},
      {"Install now?@My Installer", "Install now?@My Installer", "", "Install now?", "My Installer"},
      {"Two\\nlines@Cap", "Two\\nlines@Cap", "", "Two\nlines", "Cap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Each row ends with the flag and the stop state set, so both go back; otherwise a row could
    // pass on the result of the one before.
    sfx_settings.temp_declined = false;
    stop_state = StopRunning;
    FolderBox box;
    std::vector<std::pair<std::string, std::string>> seen;
    {
      // Must exist before the call, which blocks until the box is answered. The list is copied
      // inside the block because the object is gone after it.
      MessageBoxAnswer answer(IDNO);
      script_actions.prepare_temp_folder(box.dialog(), c.value, c.field0, c.field1);
      seen = answer.seen();
    }
    // Holds without a display too: a message box that cannot appear returns 0, and everything
    // other than Yes has to count as a refusal.
    EXPECT_TRUE(sfx_settings.temp_declined);
    EXPECT_EQ(stop_state, StopRequested);
    EXPECT_EQ(GetFileAttributesA(box.text().c_str()), INVALID_FILE_ATTRIBUTES);  // nothing made
    if (display) {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].first, c.caption);
      EXPECT_EQ(seen[0].second, c.question);
    }
  }
  if (display) {
    // Yes goes on.
    sfx_settings.temp_declined = false;
    stop_state = StopRunning;
    FolderBox box;
    MessageBoxAnswer answer(IDYES);
    script_actions.prepare_temp_folder(box.dialog(), "Go?", "Go?", "");
    EXPECT_FALSE(sfx_settings.temp_declined);
    EXPECT_EQ(stop_state, StopRunning);
  }
  // A silent level from a switch asks nothing.
  sfx_settings.temp_declined = false;
  sfx_settings.silent_by_switch = true;
  FolderBox box;
  // If a question did appear by mistake, it would be answered with No and the flag would show it,
  // instead of the test waiting without end.
  MessageBoxAnswer answer(IDNO);
  script_actions.prepare_temp_folder(box.dialog(), "Install now?", "Install now?", "");
  EXPECT_FALSE(sfx_settings.temp_declined);
  // Without a display this list is empty in any case, so there the flag above is the check that
  // tells.
  EXPECT_TRUE(answer.seen().empty());
}

// ---- Delete -------------------------------------------------------------------------------------

TEST_F(Win32Actions, DeleteMasksFoldersAndLockedFiles) {
  ASSERT_TRUE(SetCurrentDirectoryA(scratch.win.c_str()));
  scratch.write("a.bak", "x");
  scratch.write("b.bak", "x");
  scratch.write("keep.txt", "x");
  std::filesystem::create_directories(scratch.native_path("OldFolder\\inner"));
  scratch.write("OldFolder\\inner\\f.txt", "x");
  scratch.write("ro.bak", "x");
  // Windows refuses to delete a read-only file, so the mask succeeds for this one only if the
  // attribute is cleared beforehand.
  SetFileAttributesA(scratch.path("ro.bak").c_str(), FILE_ATTRIBUTE_READONLY);

  script_actions.delete_matching("*.bak");
  EXPECT_FALSE(scratch.exists("a.bak"));
  EXPECT_FALSE(scratch.exists("b.bak"));
  EXPECT_FALSE(scratch.exists("ro.bak"));  // attributes are cleared first
  EXPECT_TRUE(scratch.exists("keep.txt"));
  // The same action takes a folder by its plain name, with the subfolder and file inside it.
  script_actions.delete_matching("OldFolder");
  EXPECT_FALSE(scratch.exists("OldFolder"));

  // A value that leads above the destination deletes nothing.
  std::filesystem::create_directories(scratch.native_path("dest"));
  // Delete values are relative to the current directory. Moving into "dest" puts keep.txt one
  // level above it, where "..\keep.txt" would find it.
  ASSERT_TRUE(SetCurrentDirectoryA(scratch.path("dest").c_str()));
  script_actions.delete_matching("..\\keep.txt");
  EXPECT_TRUE(scratch.exists("keep.txt"));
}

TEST_F(Win32Actions, DeleteMovesAFileInUseAside) {
  ASSERT_TRUE(SetCurrentDirectoryA(scratch.win.c_str()));
  // A running program's file can be renamed but not deleted.
  ASSERT_TRUE(CopyFileA((program_folder() + "\\arg_recorder.exe").c_str(), scratch.path("busy.exe").c_str(), FALSE));
  // Occupies the first aside name, so the moved file has to take number 1.
  scratch.write("busy.exe.0.tmp", "taken");
  SetEnvironmentVariableA("SFX_RECORD", scratch.path("busy.txt").c_str());
  // Keeps the copied program running for three seconds, long enough for the delete to meet a file
  // in use.
  SetEnvironmentVariableA("SFX_RECORD_SLEEP", "3000");
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  char line[] = "busy.exe";
  ASSERT_TRUE(CreateProcessA(scratch.path("busy.exe").c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  // The new process received its own copy of the environment when it started, so the variables can
  // go at once.
  SetEnvironmentVariableA("SFX_RECORD", nullptr);
  SetEnvironmentVariableA("SFX_RECORD_SLEEP", nullptr);
  WaitForInputIdle(process.hProcess, 2000);
  Sleep(300);
  // Finds out how this system treats the file of a running program; the answer decides which of
  // the two expectations below applies.
  bool deletable = DeleteFileA(scratch.path("busy.exe").c_str()) != FALSE;
  RecordProperty("running_file_deletable", deletable ? "yes" : "no");
  if (deletable) {
    // This system deletes the file of a running program; put it back and hold it open instead.
    CopyFileA((program_folder() + "\\arg_recorder.exe").c_str(), scratch.path("busy.exe").c_str(), FALSE);
  }
  // Shares reading but not deletion, so the file cannot be deleted while this handle is open.
  HANDLE held = deletable ? CreateFileA(scratch.path("busy.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr)
                          : INVALID_HANDLE_VALUE;
  script_actions.delete_matching("busy.exe");
  // Both states are read before the handle is closed and the program ends, so they show what the
  // delete did while the file was in use.
  bool moved = scratch.exists("busy.exe.1.tmp");
  bool original_left = scratch.exists("busy.exe");
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  // Waits for the program to end, because its file stays locked while it runs and the scratch
  // folder could not be cleared.
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (!deletable) {
    EXPECT_TRUE(moved);
    EXPECT_FALSE(original_left);
  } else {
    // Held open without delete sharing: deleted neither, moved aside where the system lets it.
    EXPECT_NE(moved, original_left);
  }
  EXPECT_TRUE(scratch.exists("busy.exe.0.tmp"));  // the taken name was skipped
}

// ---- The destination check and the elevated restart ----------------------------------------------

TEST_F(Win32Actions, WritableDestinationIsEnteredAndLeavesNoProbe) {
  std::string destination = scratch.path("new\\deeper");
  // Neither "new" nor "deeper" exists yet, so the check has to make both levels before it enters
  // the last one.
  ASSERT_EQ(install_steps.check_destination(nullptr, destination.c_str()), DestinationUsable);
  EXPECT_EQ(current_folder(), destination);
  SetCurrentDirectoryA(saved_cwd.c_str());
  // The folder must be empty again: anything the check wrote to try the access would otherwise be
  // left among the installed files.
  EXPECT_TRUE(std::filesystem::is_empty(scratch.native_path("new\\deeper")));
  // An existing one as well.
  ASSERT_EQ(install_steps.check_destination(nullptr, destination.c_str()), DestinationUsable);
  EXPECT_EQ(exit_status.code, 0u);
  // A usable folder must not lead to a second instance.
  EXPECT_EQ(elevated_child, nullptr);
}

TEST_F(Win32Actions, DeniedDestinationRestartsElevatedAndPassesTheChildsCode) {
  // Under Wine every process is an administrator: a folder below an existing file cannot be made
  // (ERROR_PATH_NOT_FOUND), which counts as denied.
  scratch.write("file", "x");
  std::string destination = scratch.path("file\\My Folder\\");
  // These values are hard to quote: a space, a quote inside the text and, here and in the
  // destination, a backslash at the end, which would otherwise join with the closing quote. They
  // have to survive the way through one command line.
  str_copy_safe(sfx_settings.password, "pa ss\"word", sizeof sfx_settings.password);
  str_copy_safe(sfx_settings.setup_params, "/v\"x y\" \\", sizeof sfx_settings.setup_params);
  std::string record = scratch.path("child.txt");
  SetEnvironmentVariableA("SFX_RECORD", record.c_str());
  // Tells the restarted copy which exit code to end with; 7 cannot be confused with the 0 or 1 of
  // this instance.
  SetEnvironmentVariableA("SFX_RECORD_EXIT", "7");
  // The restart starts this test program again. RestartChild sees the switches there, writes the
  // record and ends, so no installer is involved.
  DestinationCheck result = install_steps.check_destination(nullptr, destination.c_str());
  SetEnvironmentVariableA("SFX_RECORD", nullptr);
  SetEnvironmentVariableA("SFX_RECORD_EXIT", nullptr);
  ASSERT_EQ(result, DestinationEnded);
  EXPECT_NE(elevated_child, nullptr);
  EXPECT_EQ(exit_status.code, 0u);  // the first instance records nothing here
  // Begins at 0, so the 7 below can only have come from the child.
  uint32_t code = 0;
  ASSERT_TRUE(install_steps.wait_elevated_child(&code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(elevated_child, nullptr);
  // The first wait used up the child, so a second one reports that there is none.
  EXPECT_FALSE(install_steps.wait_elevated_child(&code));

  std::map<std::string, std::string> seen = read_record(record);
  ASSERT_FALSE(seen.empty());
  std::string cmd = seen["cmd"];
  EXPECT_NE(cmd.find(" -el -s2 \"-d"), std::string::npos) << cmd;
  EXPECT_EQ(seen["cwd"], current_folder());  // directory "."
  // The second instance's parser gives back every value.
  std::string password = sfx_settings.password, params = sfx_settings.setup_params;
  reset_sfx_settings();
  // Parsing the recorded line with the installer's own switch parser checks both sides together:
  // what the restart quotes, the second instance must read back unchanged.
  parse_switches(cmd.c_str());
  EXPECT_TRUE(sfx_settings.elevated);
  EXPECT_EQ(sfx_settings.silent, 2);
  EXPECT_TRUE(sfx_settings.silent_by_switch);
  EXPECT_EQ(sfx_settings.dest_override, destination);
  EXPECT_EQ(sfx_settings.password, password);
  EXPECT_EQ(sfx_settings.setup_params, params);
}

TEST_F(Win32Actions, ElevatedInstanceAndOtherFailuresReportTheFolder) {
  scratch.write("file", "x");
  // The two rows separate the conditions for a restart. The first has a denial but is already
  // elevated; the second is not elevated but fails for another reason, as "<", ">" and "|" are not
  // allowed in Windows file names.
  struct Case {
    std::string destination;
    bool elevated;
  } cases[] = {
      {scratch.path("file\\sub"), true},        // denied, but already elevated: no second restart
      {scratch.path("bad<name>|"), false},      // not a denial: the message at once
  };
  bool display = have_display();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    // The exit status and the error count would carry over from the first row, and the second
    // would then see 2 errors instead of 1.
    reset_exit_status();
    info_log.error_count = 0;
    sfx_settings.elevated = c.elevated;
    std::vector<std::pair<std::string, std::string>> seen;
    DestinationCheck result;
    {
      // Presses OK for the error box; the check would otherwise wait inside it and never return.
      MessageBoxAnswer answer(IDOK);
      result = install_steps.check_destination(nullptr, c.destination.c_str());
      seen = answer.seen();
    }
    EXPECT_EQ(result, DestinationEnded);
    EXPECT_EQ(elevated_child, nullptr);
    // The failure is recorded with and without a display, so a caller that sees no box still gets
    // the exit code.
    EXPECT_EQ(exit_status.code, 1u);
    EXPECT_EQ(info_log.error_count, 1);
    if (display) {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].first, "Error");
      EXPECT_EQ(seen[0].second, "\"" + c.destination + "\"\nfolder is not accessible");
    }
  }
}

}  // namespace
