#include "script/delete_rules.h"

#include "platform/file_system.h"
#include "platform/str.h"

bool delete_refuses_folder(const char* current, const char* value) {
  if (!has_wildcards(value, nullptr)) return false;
  uint32_t length = str_length(current);
  if (length < 4) return true;
  char root[PathCapacity];
  path_root(current, root);
  add_slash(root);
  return length <= str_length(root);
}

bool delete_value_stays_inside(const char* value) {
  // Windows drops trailing dots and spaces of a component, so "...", ". ." and ".. " reach the
  // parent too: a component of only dots and spaces with two dots or more is refused. Byte scan:
  // a trail byte equal to "\" can only split off such a component where there is none, which
  // refuses a harmless value; a real one is always found.
  uint32_t dots = 0;
  bool only_dots_and_spaces = true;
  for (const char* p = value;; ++p) {
    if (*p == 0 || *p == '\\' || *p == '/') {
      if (only_dots_and_spaces && dots >= 2) return false;
      if (*p == 0) return true;
      dots = 0;
      only_dots_and_spaces = true;
    } else if (*p == '.') {
      ++dots;
    } else if (*p != ' ') {
      only_dots_and_spaces = false;
    }
  }
}

bool locked_file_aside_name(const char* path, char* out) {
  out[0] = 0;
  uint32_t length = str_length(path);
  for (uint32_t number = 0; number < 0x7FFFFFFFu; ++number) {
    char digits[21];
    uint32_t digit_count = u64_to_decimal(number, digits);
    if (length + 1 + digit_count + 4 >= PathCapacity) return false;
    char* end = str_copy(out, path);
    *end++ = '.';
    end = str_copy(end, digits);
    str_copy(end, ".tmp");
    if (!file_exists(out, nullptr)) return true;
  }
  out[0] = 0;
  return false;
}
