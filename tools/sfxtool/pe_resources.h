// The texts a translator needs from a module as built: its string table and the captions and
// control texts of its dialog templates, read from the file's resource section.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct ModuleString {
  uint32_t id;
  std::string text;  // ANSI (code page 1252) form, as the module's message_text sees it
};

struct DialogTextItem {
  std::string dialog;   // template name, e.g. "STARTDLG"
  bool caption;         // the dialog's caption, not a control
  int32_t control_id;
  std::string control_class;  // "caption", "BUTTON", "STATIC", ...
  std::string text;
};

struct ModuleTexts {
  std::vector<ModuleString> strings;     // ascending ids, empty texts left out
  std::vector<DialogTextItem> dialogs;   // template order; empty texts left out
  std::vector<std::string> dialog_names; // every named dialog template
};

// False with `error` set when the bytes are not a PE image with a resource section we can walk.
bool read_module_texts(const uint8_t* data, size_t size, ModuleTexts* texts, std::string* error);

// File offset just past the last section's raw data (where appended data begins), 0 when the
// bytes are not a PE image.
uint64_t pe_image_end(const uint8_t* data, size_t size);
