/*
 * Splits the command line into tokens and stores the recognised switches in sfx_settings.
 * parse_switches drives it: it discards the first token, then passes each further one to
 * apply_switch until the reader returns null. Later switches overwrite earlier ones of the same
 * kind.
 */
#include "app/switches.h"

#include "platform/chars.h"
#include "platform/str.h"
#include "script/settings.h"

static bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

const char* read_command_token(const char* pos, char* token) {
  if (!pos) return nullptr;
  while (is_blank(*pos)) ++pos;
  if (!*pos) return nullptr;
  uint32_t length = 0;
  bool quoted = false;
  while (*pos && length < SwitchTokenSize - 1 && (quoted || !is_blank(*pos))) {
    if (*pos == '"') {
      // "" is a literal quote, except that """ outside quotes opens a quoted part whose first
      // character is a literal quote; a lone quote only toggles.
      if (pos[1] == '"' && !(pos[2] == '"' && !quoted)) {
        token[length++] = '"';
        pos += 2;
      } else {
        // For example, """a b" gives the token "a b with one leading quote: the first quote opens
        // the quoted part, the next two make the literal, the last one closes it.
        quoted = !quoted;
        ++pos;
      }
    } else {
      token[length++] = *pos++;
    }
  }
  token[length] = 0;
  return pos;
}

static void apply_switch(const char* token) {
  if ((token[0] != '/' && token[0] != '-') || !token[1]) return;
  uint8_t letter = oem_toupper(static_cast<uint8_t>(token[1]));
  // Zero marks a bare letter, which lets /S share the branch of /S1.
  uint8_t third = token[2] ? oem_toupper(static_cast<uint8_t>(token[2])) : 0;
  switch (letter) {
    case 'D':
      str_copy_safe(sfx_settings.dest_override, token + 2, sizeof sfx_settings.dest_override);
      break;
    case 'P':
      str_copy_safe(sfx_settings.password, token + 2, sizeof sfx_settings.password);
      break;
    case 'S':
      if (third == 0 || third == '1') {
        sfx_settings.silent = 1;
        sfx_settings.silent_by_switch = true;
      } else if (third == '2') {
        sfx_settings.silent = 2;
        sfx_settings.silent_by_switch = true;
      } else if (third == 'P') {
        str_copy_safe(sfx_settings.setup_params, token + 3, sizeof sfx_settings.setup_params);
      }
      break;
    case 'E':
      // Only the exact switch counts; /ELX is ignored.
      if (third == 'L' && token[3] == 0) sfx_settings.elevated = true;
      break;
    default:
      break;
  }
}

void parse_switches(const char* command_line) {
  char token[SwitchTokenSize];
  // On an empty command line this is null, which the next read passes straight back, so the loop
  // does not run.
  const char* pos = read_command_token(command_line, token);  // the program path
  while ((pos = read_command_token(pos, token)) != nullptr) apply_switch(token);
}
