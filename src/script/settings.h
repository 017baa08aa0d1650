// Everything the command line and the installer script decide, in one process-wide record.
//
// The switch fields are filled once by parse_switches; the script fields by read_script_text and
// the script passes; the prompts and actions of the installation update a few of them later (the
// accepted password, the "All" answers of the replace question, the declined temporary mode).
#pragma once

#include <stdint.h>

enum : uint32_t {
  SettingsPathSize = 1024,     // bytes, terminator included: at most 1,023 characters
  SettingsPasswordSize = 128,  // bytes, terminator included: at most 127 characters
};

struct SfxSettings {
  // Switches (and the password the prompt accepted last).
  char dest_override[SettingsPathSize];  // /D: fixed destination; the script's Path is ignored
  char password[SettingsPasswordSize];   // /P
  char setup_params[SettingsPathSize];   // /SP: replaces the parameters of every Setup program
  int32_t silent;                        // 0 interactive, 1 no dialog, 2 dialog without questions, 3..9
  bool silent_by_switch;                 // the level came from /S, /S1 or /S2
  bool elevated;                         // /EL: the elevated second instance

  // The archive comment, terminated; null and 0 when the archive has none.
  char* script_text;
  uint32_t script_length;

  // Heap texts owned here; null until a Text or License command produced one.
  char* text_html;
  char* license_text;
  // What the Text command knows of text_html, so that many Text lines stay linear. Both 0 when
  // text_html was set by anyone else: the length is then measured again. Free text_html through
  // release_text_html, which clears them.
  uint32_t text_html_length;
  uint32_t text_html_capacity;  // bytes allocated

  char script_path[SettingsPathSize];  // the resolved Path destination; also the saved value's name
  bool save_path;
  bool temp_mode;
  bool temp_declined;
  bool overwrite_all;
  bool skip_existing;
  bool update_mode;
  bool freshen_mode;
};

extern SfxSettings sfx_settings;

// Frees the three heap texts and empties every field: the state of a fresh process.
void reset_sfx_settings();
// Frees text_html once it has been shown; a later Text command starts a new text.
void release_text_html();
