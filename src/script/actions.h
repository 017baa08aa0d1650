// The script commands whose effects live outside the parser: the window side and the installer
// actions. The start and license dialogs and the action layer install their operations here, the
// tests install recorders. Every pointer may be null; a null operation ignores its command.
//
// The parser itself handles Text, Title's and License's texts, Silent, Overwrite, Update, SavePath
// and the flags half of TempMode (temp_mode, and silent level 2 when it was 0); everything below
// is called with values whose environment variables are already expanded.
#pragma once

#include <stdint.h>

// A window as the portable code passes it through: an HWND on Windows, opaque everywhere else.
typedef void* ScriptWindow;

struct ScriptActions {
  // Title (pass ShowText, the start dialog) and a non-empty License caption (pass LicenseText, the
  // license dialog). An empty text gives an empty caption.
  void (*set_caption)(ScriptWindow window, const char* text);
  // Path (pass ShowText): resolve the destination and fill the start dialog's folder box.
  void (*apply_path)(ScriptWindow dialog, const char* value);
  // Delete (pass DeleteFiles): remove what matches the value in the current directory.
  void (*delete_matching)(const char* value);
  // Setup (pass RunSetup, is_presetup false) and Presetup (pass RunPresetup, true). `command` is a
  // ScriptValueSize buffer that the operation may change in place.
  void (*run_program)(char* command, bool is_presetup);
  // TempMode (pass TempFolder): choose the temporary folder and ask the optional question.
  void (*prepare_temp_folder)(ScriptWindow dialog, const char* value, const char* first_field,
                              const char* second_field);
  // Shortcut (pass MakeShortcuts): the value's six fields (ScriptFieldCount), missing ones empty.
  void (*make_shortcut)(const char* const* fields);
};

extern ScriptActions script_actions;

// The start dialog while it runs: set by the dialog when it initialises, null again once it has
// ended. The actions that wait for a started program hide it meanwhile.
extern ScriptWindow main_dialog;
