#include "script/saved_path_name.h"

#include "platform/dbcs.h"
#include "script/settings.h"

void saved_path_value_name(char* name, const char* path) {
  // By characters: in a double-byte code page a trail byte may equal "\" and is not a separator.
  uint32_t i = 0;
  const char* p = path;
  while (*p && i < SettingsPathSize - 1) {
    const char* next = dbcs_next_char(p);
    if (next == p + 1) {
      name[i++] = (*p == ':' || *p == '\\' || *p == '/') ? '%' : *p;
    } else {
      if (i + static_cast<uint32_t>(next - p) > SettingsPathSize - 1) break;
      while (p < next) name[i++] = *p++;
    }
    p = next;
  }
  name[i] = 0;
}
