/*
 * Builds and recognises numbered temporary folder names and takes a prompt's text apart. The
 * search counts upwards, builds each candidate with temp_folder_name and tests whether it exists.
 * A name it returns was free only at that moment, so whoever makes the folder must still expect a
 * collision.
 */
#include "script/temp_folder_name.h"

#include "platform/file_system.h"
#include "platform/str.h"
#include "script/script_line.h"

namespace {
constexpr const char* TempPrefix = "KivSFX";
// Must equal the length of TempPrefix, as both the fit check and the comparison rely on it.
constexpr uint32_t TempPrefixLength = 6;
}  // namespace

bool temp_folder_name(const char* temp_path, uint32_t number, char* out) {
  out[0] = 0;
  char digits[21];
  uint32_t digit_count = u64_to_decimal(number, digits);
  digits[digit_count] = 0;
  uint32_t length = str_length(temp_path);
  // The 1 is for a backslash add_slash may add; >= leaves room for the terminator.
  if (length + 1 + TempPrefixLength + digit_count >= PathCapacity) return false;
  str_copy(out, temp_path);
  add_slash(out);
  char* end = str_copy(out + str_length(out), TempPrefix);
  str_copy(end, digits);
  return true;
}

int64_t first_free_temp_folder(const char* temp_path, uint32_t first, char* out) {
  for (uint32_t number = first; number < 0x7FFFFFFFu; ++number) {
    // Higher numbers are never shorter, so once one does not fit, going on is pointless.
    if (!temp_folder_name(temp_path, number, out)) break;
    if (!file_exists(out, nullptr)) return number;
  }
  out[0] = 0;
  return -1;
}

bool is_temp_folder_path(const char* path) {
  const char* name = point_to_name(path);
  // Exactly six characters compared: a shorter name never matches.
  return str_length(name) >= TempPrefixLength && str_compare_ci_n(name, TempPrefix, TempPrefixLength) == 0;
}

void temp_mode_question(const char* value, const char* first_field, const char* second_field, char* question,
                        char* caption) {
  char text[ScriptValueSize];
  text[0] = 0;
  caption[0] = 0;
  if (!str_find_char(value, ',')) {
    const char* at = str_find_char(value, '@');
    if (at) {
      str_copy_safe(caption, at + 1, TempCaptionSize);
      uint32_t length = static_cast<uint32_t>(at - value);
      if (length >= ScriptValueSize) length = ScriptValueSize - 1;
      // The size includes the terminator: "Run?@Setup" has length 4, and size 5 copies "Run?".
      str_copy_safe(text, value, length + 1);
    }
  }
  // Also reached when nothing follows the '@'; the text taken above is then replaced.
  if (!caption[0]) {
    str_copy_safe(text, first_field, ScriptValueSize);
    str_copy_safe(caption, second_field, TempCaptionSize);
  }
  unescape_message(text);
  str_copy_safe(question, text, TempQuestionSize);
}
