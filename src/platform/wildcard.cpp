/*
 * Matches names against masks without regard to case, on two levels. wildcard_match compares one
 * pattern with one string and leaves a "*" that it cannot settle directly to any_tail_matches,
 * which calls it back. match_mask puts the folder rules in front: whole names and holding folders
 * first, then the folder parts, and last the final components through wildcard_match.
 */
#include "platform/wildcard.h"

#include "platform/path.h"
#include "platform/str.h"
#include "platform/sys.h"

const char reserved_name_prefix[] = "__kiv_";

// The casts keep bytes above 0x7F from turning negative where char is signed.
static bool same_char(char a, char b) {
  return sys_char_upper(static_cast<uint8_t>(a)) == sys_char_upper(static_cast<uint8_t>(b));
}

static bool any_tail_matches(const char* pattern, const char* tail) {
  for (; *tail; ++tail)
    if (wildcard_match(pattern, tail)) return true;
  return false;
}

bool wildcard_match(const char* pattern, const char* name) {
  for (;;) {
    char pc = *pattern;
    if (pc == 0) return *name == 0;
    if (pc == '?') {
      if (*name == 0) return false;
    } else if (pc != '*') {
      if (*name == 0) {
        if (pc != '.') return false;
        ++pattern;  // "abc." and "abc.*" match "abc"
        continue;
      }
      if (!same_char(pc, *name)) return false;
    } else {
      const char* rest = pattern + 1;
      if (*rest == 0) return true;
      if (*rest != '.') return any_tail_matches(rest, name);
      // "*.*" also accepts a name without a dot.
      if (rest[1] == '*' && rest[2] == 0) return true;
      const char* dot = str_find_char(name, '.');
      if (rest[1] == 0) return !dot || dot[1] == 0;
      // The common "*.ext" against a name with one dot: compare the extensions directly.
      if (dot && !str_find_any(rest, "*?") && !str_find_char(dot + 1, '.'))
        return str_compare_ci(rest + 1, dot + 1) == 0;
      // The rest starts with a dot, so no tail before the first dot can match.
      return any_tail_matches(rest, dot ? dot : name);
    }
    ++pattern;
    ++name;
  }
}

bool match_mask(const char* mask, const char* name, int mode) {
  (void)mode;  // always MatchIgnoreCase
  uint32_t mask_len = str_length(mask);
  // The mask "docs" selects "docs" and "docs\a.txt", but not "docs2", whose next character is no
  // separator.
  if (str_compare_ci_n(name, mask, mask_len) == 0) {
    uint32_t name_len = str_length(name);
    char next = name_len >= mask_len ? name[mask_len] : 0;
    if (name_len >= mask_len && (next == 0 || next == '\\' || next == '/')) return true;
  }
  char mask_folder[PathCapacity], name_folder[PathCapacity];
  folder_part(mask, mask_folder, PathCapacity);
  folder_part(name, name_folder, PathCapacity);
  if (str_compare_ci(mask, name_folder) == 0) return true;
  if (str_find_any(mask_folder, "*?")) return wildcard_match(mask, name);
  // With a wildcard in the last component the mask's folder need only begin the name's folder;
  // without one both must be equal.
  if (str_find_any(mask, "*?")) {
    if (*mask_folder && str_compare_ci_n(name_folder, mask_folder, str_length(mask_folder)) != 0) return false;
  } else if (str_compare_ci(mask_folder, name_folder) != 0) {
    return false;
  }
  // 6 is the length of reserved_name_prefix; change both together.
  if (str_compare_ci_n(point_to_name(name), reserved_name_prefix, 6) == 0) return false;
  return wildcard_match(point_to_name(mask), point_to_name(name));
}
