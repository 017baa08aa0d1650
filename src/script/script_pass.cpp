#include "script/script_pass.h"

#include "platform/chars.h"
#include "platform/mem.h"
#include "platform/str.h"
#include "script/script_line.h"
#include "script/settings.h"


namespace {

enum Keyword : int32_t {
  KwDelete,
  KwText,
  KwTitle,
  KwPath,
  KwSilent,
  KwOverwrite,
  KwSetup,
  KwTempMode,
  KwLicense,
  KwPresetup,
  KwShortcut,
  KwSavePath,
  KwUpdate,
  KwCount,
};

constexpr uint32_t pass_bit(ScriptPass pass) { return 1u << pass; }
constexpr uint32_t EveryPass = 0xFF;

struct KeywordEntry {
  const char* name;
  uint32_t passes;  // pass_bit of every pass the keyword acts in
};

// Looked up in this order; the index is the Keyword value.
const KeywordEntry keyword_table[KwCount] = {
    {"Delete", pass_bit(DeleteFiles)},
    {"Text", pass_bit(ShowText)},
    {"Title", pass_bit(ShowText)},
    {"Path", pass_bit(ShowText)},
    {"Silent", EveryPass},
    {"Overwrite", EveryPass},
    {"Setup", pass_bit(RunSetup)},
    {"TempMode", pass_bit(EarlyFlags) | pass_bit(TempFolder)},
    {"License", pass_bit(LicenseText)},
    {"Presetup", pass_bit(RunPresetup)},
    {"Shortcut", pass_bit(MakeShortcuts)},
    {"SavePath", pass_bit(EarlyFlags)},
    {"Update", EveryPass},
};

int32_t find_keyword(const char* keyword) {
  for (int32_t i = 0; i < KwCount; ++i) {
    if (str_compare_ci(keyword, keyword_table[i].name) == 0) return i;
  }
  return -1;
}

// The length of text_html, measured again when text_html was not built by append_text_html.
uint32_t text_html_known_length() {
  SfxSettings& s = sfx_settings;
  if (!s.text_html) {
    s.text_html_length = 0;
    s.text_html_capacity = 0;
  } else if (s.text_html_capacity == 0) {
    s.text_html_length = str_length(s.text_html);
    s.text_html_capacity = s.text_html_length + 1;
  }
  return s.text_html_length;
}

// Characters of text_html in use once a further text is appended ("<br>" included).
uint32_t text_html_used_before_append() {
  return text_html_known_length() + (sfx_settings.text_html ? 4 : 0);
}

// Appends "<br>" and `text` to text_html (or starts it with `text`); dropped when the result
// would pass TextHtmlLimit or the heap is exhausted. The allocation keeps room for the next
// "<br>" and the terminator and grows geometrically, so that many Text lines stay linear.
void append_text_html(const char* text) {
  SfxSettings& s = sfx_settings;
  uint32_t used = text_html_used_before_append();
  uint32_t add = str_length(text);
  if (used > TextHtmlLimit || add > TextHtmlLimit - used) return;
  uint32_t length = used + add;
  if (length + 5 > s.text_html_capacity) {
    uint32_t capacity = length + 5;
    if (s.text_html && capacity < s.text_html_capacity * 2) capacity = s.text_html_capacity * 2;
    char* grown = static_cast<char*>(mem_realloc(s.text_html, capacity));
    if (!grown) return;
    s.text_html = grown;
    s.text_html_capacity = capacity;
  }
  if (used > s.text_html_length) mem_copy(s.text_html + s.text_html_length, "<br>", 4);
  mem_copy(s.text_html + used, text, add + 1);
  s.text_html_length = length;
}

// A Text block, cut at the last line that still fits into text_html (a block ends with CR LF
// after its limit).
void append_text_block(const char* pos) {
  uint32_t used = text_html_used_before_append();
  if (used + 2 > TextHtmlLimit) return;
  char* block = read_text_block_within(pos, TextHtmlLimit - used - 2);
  if (block) append_text_html(block);
  mem_free(block);
}

void apply_silent(const char* value) {
  if (sfx_settings.silent == 1) return;
  sfx_settings.silent = is_digit(static_cast<uint8_t>(value[0])) ? value[0] - '0' : 2;
}

void apply_overwrite(const char* value) {
  switch (value[0]) {
    case 0:
    case '1':
      sfx_settings.overwrite_all = true;
      sfx_settings.skip_existing = false;
      break;
    case '0':
      sfx_settings.overwrite_all = false;
      sfx_settings.skip_existing = false;
      break;
    case '2':
      sfx_settings.overwrite_all = false;
      sfx_settings.skip_existing = true;
      break;
    default:
      break;
  }
}

void apply_update(const char* value) {
  uint8_t mode = value[0] ? oem_toupper(static_cast<uint8_t>(value[0])) : 0;
  if (mode == 'F') {
    sfx_settings.freshen_mode = true;
  } else if (mode == 'U') {
    sfx_settings.update_mode = true;
  } else {
    sfx_settings.freshen_mode = false;
    sfx_settings.update_mode = false;
  }
}

// The pass's working buffers, kept together so that one frame holds them.
struct PassBuffers {
  char line[ScriptLineSize];
  char value[ScriptValueSize];
  char fields[ScriptFieldCount][ScriptFieldSize];
};

void split_fields(PassBuffers& b) {
  const char* pos = b.value;
  for (uint32_t i = 0; i < ScriptFieldCount; ++i) pos = split_field(pos, b.fields[i]);
}

// What a scan carries from line to line.
struct PassState {
  bool license_seen;
  const char* license_block;  // the line after the last License command (null: at the end)
};

void run_keyword(ScriptWindow window, ScriptPass pass, int32_t keyword, PassBuffers& b, PassState& state,
                 bool had_equals, const char* next_line) {
  const ScriptActions& a = script_actions;
  switch (keyword) {
    case KwDelete:
      if (a.delete_matching) a.delete_matching(b.value);
      break;
    case KwText:
      if (had_equals) {
        append_text_html(b.value);
      } else {
        append_text_block(next_line);
      }
      break;
    case KwTitle:
      if (a.set_caption) a.set_caption(window, b.value);
      break;
    case KwPath:
      if (a.apply_path) a.apply_path(window, b.value);
      break;
    case KwSilent:
      apply_silent(b.value);
      break;
    case KwOverwrite:
      apply_overwrite(b.value);
      break;
    case KwSetup:
    case KwPresetup:
      if (a.run_program) a.run_program(b.value, keyword == KwPresetup);
      break;
    case KwTempMode:
      if (pass == EarlyFlags) {
        sfx_settings.temp_mode = true;
        if (sfx_settings.silent == 0) sfx_settings.silent = 2;
      } else if (a.prepare_temp_folder) {
        split_fields(b);
        a.prepare_temp_folder(window, b.value, b.fields[0], b.fields[1]);
      }
      break;
    case KwLicense:
      // Only the last License block is kept, so the scan notes where it starts and reads it once.
      if (b.value[0] && a.set_caption) a.set_caption(window, b.value);
      state.license_seen = true;
      state.license_block = next_line;
      break;
    case KwShortcut:
      if (a.make_shortcut) {
        split_fields(b);
        const char* fields[ScriptFieldCount];
        for (uint32_t i = 0; i < ScriptFieldCount; ++i) fields[i] = b.fields[i];
        a.make_shortcut(fields);
      }
      break;
    case KwSavePath:
      sfx_settings.save_path = true;
      break;
    case KwUpdate:
      apply_update(b.value);
      break;
    default:
      break;
  }
}

}  // namespace

int32_t script_keyword_index(const char* keyword) { return find_keyword(keyword); }

const char* script_keyword_name(int32_t index) {
  return index >= 0 && index < KwCount ? keyword_table[index].name : nullptr;
}

const ScriptPass installation_passes[InstallationPassCount] = {
    EarlyFlags, ShowText, LicenseText, TempFolder, RunPresetup, DeleteFiles, MakeShortcuts, RunSetup,
};

PassWindow pass_window(ScriptPass pass) {
  if (pass == RunSetup) return PassWindow::NoWindow;
  return pass == LicenseText ? PassWindow::LicenseDialog : PassWindow::StartDialog;
}

void run_script_pass(ScriptWindow window, ScriptPass pass) {
  if (!sfx_settings.script_text) return;
  if (pass < ShowText || pass > EarlyFlags) return;
  PassBuffers buffers;
  PassState state = {false, nullptr};
  bool had_equals;
  bool was_cut;
  const char* pos = sfx_settings.script_text;
  while ((pos = read_script_line(pos, buffers.line, buffers.value, had_equals, was_cut)) != nullptr) {
    int32_t keyword = find_keyword(buffers.line);
    if (keyword < 0 || !(keyword_table[keyword].passes & pass_bit(pass))) continue;
    run_keyword(window, pass, keyword, buffers, state, had_equals, pos);
  }
  if (state.license_seen) {
    char* block = read_text_block(state.license_block);
    if (block) {
      mem_free(sfx_settings.license_text);
      sfx_settings.license_text = block;
    }
  }
}
