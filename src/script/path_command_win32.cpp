/*
 * Turns a Path value into the start dialog's destination and keeps the remembered one in the
 * current user's registry. apply_path_command resolves the value, stores it as script_path and
 * lets load_saved_path replace its own copy before filling the folder box. save_destination later
 * files the chosen folder under a name made from that same script_path, which is how the next load
 * finds it.
 */
#include <windows.h>

#include "script/path_command_win32.h"
#include "platform/str.h"
#include "script/path_value.h"
#include "script/saved_path_name.h"
#include "script/settings.h"

namespace {

constexpr int FolderBoxId = 101;

// Owns one open registry key and closes it on every way out of a function. Copying is deleted
// because two owners would close the same handle twice.
class ScopedKey {
 public:
  ScopedKey() : key_(nullptr) {}
  ~ScopedKey() {
    if (key_) RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

// A REG_SZ (or REG_EXPAND_SZ, taken as written) value of at most SettingsPathSize bytes, always
// terminated. False, with `out` unchanged, when it cannot be read.
bool read_string_value(HKEY root, const char* key_name, const char* value_name, char* out) {
  ScopedKey key;
  if (RegOpenKeyExA(root, key_name, 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS) return false;
  char data[SettingsPathSize];
  DWORD type = 0;
  DWORD size = sizeof data;
  // Data larger than the buffer makes the query fail, so a long value is ignored, not cut.
  if (RegQueryValueExA(key.get(), value_name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
    return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // The data need not carry a terminator: the text ends at the first NUL or after the data.
  if (size >= sizeof data) size = sizeof data - 1;
  data[size] = 0;
  str_copy(out, data);
  return true;
}

// Emptied first because a failed read leaves the buffer as it was.
void read_program_files(char* folder) {
  folder[0] = 0;
  read_string_value(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", folder);
}

}  // namespace

void load_saved_path(char* path) {
  if (!sfx_settings.save_path) return;
  char name[SettingsPathSize];
  // The name must be made before the read, which overwrites the path it comes from.
  saved_path_value_name(name, path);
  read_string_value(HKEY_CURRENT_USER, SavedPathKey, name, path);
}

void save_destination(const char* path) {
  if (!sfx_settings.save_path || !sfx_settings.script_path[0]) return;
  char name[SettingsPathSize];
  saved_path_value_name(name, sfx_settings.script_path);
  ScopedKey key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, SavedPathKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      key.out(), nullptr) != ERROR_SUCCESS)
    return;
  // The size counts the terminator, as REG_SZ data should.
  RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), str_length(path) + 1);
}

void apply_path_command(ScriptWindow dialog, const char* value) {
  if (sfx_settings.dest_override[0]) return;
  char destination[SettingsPathSize];
  if (!resolve_path_value(value, read_program_files, destination)) return;
  // Stored before load_saved_path changes destination: save_destination needs the script's own
  // path as its key.
  str_copy(sfx_settings.script_path, destination);
  load_saved_path(destination);
  HWND window = static_cast<HWND>(dialog);
  SetDlgItemTextA(window, FolderBoxId, destination);
  SendDlgItemMessageA(window, FolderBoxId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sfx_settings.script_path));
  // Without a different remembered folder the list would show the same entry twice.
  if (str_equal(destination, sfx_settings.script_path) != 0)
    SendDlgItemMessageA(window, FolderBoxId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(destination));
}
