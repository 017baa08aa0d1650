// What a program started by the installer saw, written to the file that the environment variable
// SFX_RECORD names: its command line, current folder, sfxname and sfxcmd, one "key=value" line
// each. A name ending in a backslash is a folder: the record goes there as "<program name>.txt",
// so that several programs of one run keep theirs apart. SFX_RECORD_SLEEP (milliseconds) delays
// the record, SFX_RECORD_EXIT gives the exit code.
#pragma once

#include <windows.h>

#include <string>

inline std::string recorder_variable(const char* name) {
  char value[4096];
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length && length < sizeof value ? std::string(value, length) : std::string();
}

[[noreturn]] inline void record_and_exit() {
  std::string sleep_ms = recorder_variable("SFX_RECORD_SLEEP");
  if (!sleep_ms.empty()) Sleep(static_cast<DWORD>(atoi(sleep_ms.c_str())));
  char folder[MAX_PATH];
  GetCurrentDirectoryA(sizeof folder, folder);
  std::string text = std::string("cmd=") + GetCommandLineA() + "\ncwd=" + folder +
                     "\nsfxname=" + recorder_variable("sfxname") + "\nsfxcmd=" + recorder_variable("sfxcmd") + "\n";
  std::string path = recorder_variable("SFX_RECORD");
  if (!path.empty() && path.back() == '\\') {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string name = self;
    name = name.substr(name.find_last_of('\\') + 1);
    path += name.substr(0, name.find_last_of('.')) + ".txt";
  }
  // Written under another name first, so that a reader never sees half a record.
  std::string partial = path + ".part";
  HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD done = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    CloseHandle(file);
    MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  std::string code = recorder_variable("SFX_RECORD_EXIT");
  ExitProcess(code.empty() ? 0 : static_cast<UINT>(atoi(code.c_str())));
}
