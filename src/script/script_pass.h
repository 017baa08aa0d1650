// The passes over the installer script. The script is not parsed into a list: every pass reads it
// from its first line again and acts only on the keywords of its own moment. Silent, Overwrite and
// Update act in every pass, so their last line decides again each time.
#pragma once

#include <stdint.h>

#include "script/actions.h"

enum ScriptPass : int32_t {
  ShowText = 0,       // start dialog initialisation: Text, Title, Path
  TempFolder = 1,     // after the license: TempMode's folder and question
  DeleteFiles = 2,    // Install, before extraction: Delete
  LicenseText = 3,    // license dialog initialisation: License
  RunSetup = 4,       // Install, last: Setup
  RunPresetup = 5,    // Install, first: Presetup
  MakeShortcuts = 6,  // Install, after extraction: Shortcut
  EarlyFlags = 7,     // right after the script is read: TempMode's flags, SavePath
};

enum : uint32_t {
  // text_html never grows past this many characters: a Text block is cut at the last line that
  // fits, a longer inline text is dropped. (The viewer's conversion needs six times the length
  // plus 256 bytes, which must stay far from 32-bit overflow.)
  TextHtmlLimit = 1024 * 1024,
};

// The position of `keyword` in the keyword table (Delete, Text, Title, Path, Silent, Overwrite,
// Setup, TempMode, License, Presetup, Shortcut, SavePath, Update), matched as the passes match it:
// the whole keyword, without regard to case. -1 for a keyword no pass acts on.
int32_t script_keyword_index(const char* keyword);
// The table's spelling of keyword `index`, null outside the table.
const char* script_keyword_name(int32_t index);

// The passes of a complete installation in the order the module runs them: EarlyFlags as soon as
// the script is read, ShowText as the start dialog starts, LicenseText as the license dialog starts,
// TempFolder after the license, then Install: RunPresetup, DeleteFiles, the extraction,
// MakeShortcuts and RunSetup.
enum : uint32_t { InstallationPassCount = 8 };
extern const ScriptPass installation_passes[InstallationPassCount];

// The window a pass works for.
enum class PassWindow : uint32_t { StartDialog, LicenseDialog, NoWindow };
PassWindow pass_window(ScriptPass pass);

// Scans sfx_settings.script_text once for `pass`; `window` is the dialog the pass works for
// (pass_window: the start dialog, the license dialog for LicenseText, null for RunSetup). Nothing
// without a script.
void run_script_pass(ScriptWindow window, ScriptPass pass);
