/*
 * Turns a command's text fields into the paths and arguments of a shortcut without creating
 * anything. plan_shortcut first has field 1 split, which may probe the file system to find where
 * the target ends, then makes full paths of target and icon and builds the link path from folder,
 * sub-folder and name. Lengths are checked before the pieces are appended, and a false return can
 * leave the plan partly filled.
 */
#include "script/shortcut_plan.h"

#include "platform/chars.h"
#include "platform/file_system.h"
#include "platform/str.h"

ShortcutFolder shortcut_folder_id(const char* kind) {
  // Only the first character counts, so "Startup" selects the start menu and the Startup folder
  // needs a T.
  switch (kind[0] ? oem_toupper(static_cast<uint8_t>(kind[0])) : 0) {
    case 'P':
      return ShortcutPrograms;
    case 'S':
      return ShortcutStartMenu;
    case 'T':
      return ShortcutStartup;
    default:
      return ShortcutDesktop;
  }
}

namespace {

bool exists_short(const char* name) { return str_length(name) < PathCapacity && file_exists(name, nullptr); }

}  // namespace

void split_shortcut_target(const char* field, char* target, char* arguments) {
  str_copy_safe(target, field, ScriptFieldSize);
  arguments[0] = 0;
  if (target[0] == '"') {
    str_copy(target, target + 1);
    char* closing = target[0] ? str_find_char(target + 1, '"') : nullptr;
    if (closing) {
      // Blanks after the closing quote are kept: "a.exe" /s in the field gives arguments that
      // begin with a space.
      str_copy(arguments, closing + 1);
      *closing = 0;
    }
    return;
  }
  if (!target[0] || exists_short(target)) return;
  // Byte scan: a space and "/" are never trail bytes of the double-byte code pages.
  char* cut = nullptr;
  // Each candidate end is tested by cutting the text there for a moment; later hits replace
  // earlier ones, so the longest wins. With C:\My App\run.exe /s and no C:\My, the first space
  // fails, the second succeeds, and the arguments become /s.
  for (char* p = target; *p; ++p) {
    if (*p != ' ' && *p != '/') continue;
    char saved = *p;
    *p = 0;
    bool exists = exists_short(target);
    *p = saved;
    if (!exists) continue;
    cut = p;
    if (saved == '/') {
      str_copy(arguments, p);
    } else {
      char* after = p;
      while (*after == ' ') ++after;
      str_copy(arguments, after);
      if (!*after) break;
      p = after;  // the character after the run of spaces is not examined
    }
  }
  if (cut) *cut = 0;
}

namespace {

// Appends `text` and, unless it ends with one, a backslash. False when it would not fit.
bool append_folder(char* path, const char* text) {
  if (str_length(path) + str_length(text) + 1 >= PathCapacity) return false;
  str_append(path, text);
  add_slash(path);
  return true;
}

}  // namespace

bool plan_shortcut(const char* const* fields, const char* special_folder, ShortcutPlan* plan) {
  char target[ScriptFieldSize];
  split_shortcut_target(fields[1], target, plan->arguments);
  if (str_length(target) >= PathCapacity || str_length(fields[5]) >= PathCapacity) return false;
  plan->icon[0] = 0;
  if (fields[5][0]) full_path(fields[5], plan->icon);
  full_path(target, plan->target);

  plan->link[0] = 0;
  if (special_folder[0] && !append_folder(plan->link, special_folder)) return false;
  if (fields[2][0] && !append_folder(plan->link, fields[2])) return false;
  // Taken before the name is appended, while link still holds the folder alone.
  str_copy(plan->link_folder, plan->link);

  const char* name = point_to_name(fields[4][0] ? fields[4] : fields[1]);
  // The 4 is for ".lnk", reserved even when the name already has it.
  if (str_length(plan->link) + str_length(name) + 4 >= PathCapacity) return false;
  str_append(plan->link, name);
  const char* ext = get_ext(plan->link);
  if (!ext || str_compare_ci(ext, ".lnk") != 0) str_append(plan->link, ".lnk");
  return true;
}
