#include "platform/file_system.h"

#include "platform/codepage.h"
#include "platform/dbcs.h"
#include "platform/mem.h"
#include "platform/path.h"
#include "platform/str.h"

OsVersion os_version;  // zero: nothing initialised is stored in the module file

int32_t os_nt_version() {
  if (os_version.platform_id <= 0) {
    uint32_t id = 0, major = 0;
    if (!sys_get_version(&id, &major)) id = 0, major = 0;  // an unanswered query counts as 9x
    os_version.platform_id = static_cast<int32_t>(id);
    os_version.major = major;
  }
  return os_version.platform_id == static_cast<int32_t>(SysPlatformWin32Nt) ? static_cast<int32_t>(os_version.major)
                                                                             : 0;
}

bool use_wide_name(const wchar16* name_wide) { return os_nt_version() != 0 && name_wide && name_wide[0]; }

uint32_t get_attributes(const char* path, const wchar16* path_wide) {
  return use_wide_name(path_wide) ? sys_get_file_attributes_w(path_wide) : sys_get_file_attributes_a(path);
}

bool file_exists(const char* path, const wchar16* path_wide) {
  return get_attributes(path, path_wide) != InvalidAttributes;
}

bool set_attributes(const char* path, const wchar16* path_wide, uint32_t attributes) {
  return use_wide_name(path_wide) ? sys_set_file_attributes_w(path_wide, attributes)
                                  : sys_set_file_attributes_a(path, attributes);
}

bool clear_attributes(const char* path, const wchar16* path_wide) { return set_attributes(path, path_wide, 0); }

bool is_folder_attributes(uint32_t attributes) {
  return attributes != InvalidAttributes && (attributes & AttrDirectory) != 0;
}

bool is_plain_attributes(uint32_t attributes) { return (attributes & (AttrReadOnly | AttrHidden | AttrSystem)) == 0; }

void full_path(const char* source, char* destination) {
  char buffer[PathCapacity];
  uint32_t n = sys_get_full_path_name_a(source, PathCapacity, buffer);
  if (n != 0 && n < PathCapacity) {
    str_copy(destination, buffer);
  } else if (destination != source) {
    str_copy(destination, source);
  }
}

bool delete_file(const char* path, const wchar16* path_wide) {
  return use_wide_name(path_wide) ? sys_delete_file_w(path_wide) : sys_delete_file_a(path);
}

bool replace_file(const char* from, const wchar16* from_wide, const char* to, const wchar16* to_wide) {
  bool wide = use_wide_name(from_wide) && use_wide_name(to_wide);
  if (wide ? sys_move_file_w(from_wide, to_wide, SysMoveReplaceExisting)
           : sys_move_file_a(from, to, SysMoveReplaceExisting))
    return true;
  if (sys_last_error() != SysErrorCallNotImplemented) return false;
  if (get_attributes(to, to_wide) != InvalidAttributes && !delete_file(to, to_wide)) return false;
  return wide ? sys_move_file_w(from_wide, to_wide, 0) : sys_move_file_a(from, to, 0);
}

FileResult make_folder(const char* path, const wchar16* path_wide, bool set_attributes_flag,
                             uint32_t attributes) {
  bool made = use_wide_name(path_wide) ? sys_create_directory_w(path_wide) : sys_create_directory_a(path);
  if (made) {
    if (set_attributes_flag) set_attributes(path, path_wide, attributes);
    return FileResult::Done;
  }
  uint32_t error = sys_last_error();
  return error == SysErrorFileNotFound || error == SysErrorPathNotFound ? FileResult::ParentMissing
                                                                        : FileResult::Failed;
}

bool make_path(const char* path, const wchar16* path_wide, bool skip_last) {
  if (!path) path = "";
  bool wide = path_wide && path_wide[0];
  bool result = true;
  char prefix[PathCapacity];
  wchar16 prefix_wide[PathCapacity];
  const char* cursor = path;
  uint32_t index = 0;
  for (;;) {
    bool narrow_ended = *cursor == 0 || cursor - path >= static_cast<int32_t>(PathCapacity);
    if (wide ? (index >= PathCapacity || path_wide[index] == 0) : narrow_ended) break;
    bool separator = wide ? path_wide[index] == '\\' : *cursor == '\\';
    if (separator) {
      if (wide) {
        mem_copy(prefix_wide, path_wide, index * sizeof(wchar16));
        prefix_wide[index] = 0;
      }
      if (!narrow_ended) {
        uint32_t len = static_cast<uint32_t>(cursor - path);
        mem_copy(prefix, path, len);
        prefix[len] = 0;
      } else if (!wide_to_ansi(prefix_wide, prefix, PathCapacity)) {
        prefix[0] = 0;
      }
      if (make_folder(prefix, wide ? prefix_wide : nullptr, true, 0) != FileResult::Done) result = false;
    }
    if (!narrow_ended) cursor = dbcs_next_char(cursor);
    ++index;
  }
  if (!skip_last) {
    uint8_t last = static_cast<uint8_t>(*last_char(path));
    if (last != '\\' && last != '/' &&
        make_folder(path, wide ? path_wide : nullptr, true, 0) != FileResult::Done)
      result = false;
  }
  return result;
}

void set_path_times(const char* path, const wchar16* path_wide, const CalendarTime* modification,
                    const CalendarTime* creation, const CalendarTime* last_access) {
  if (os_nt_version() == 0) return;
  uint32_t saved = get_attributes(path, path_wide);
  bool restore = saved != InvalidAttributes && (saved & AttrReadOnly) != 0;
  if (restore) set_attributes(path, path_wide, 0);
  wchar16 name[PathCapacity];
  to_wide_path(path, path_wide, name);
  SysHandle h =
      sys_create_file_w(name, SysGenericWrite, SysShareRead | SysShareWrite, SysOpenExisting, SysFlagBackupSemantics);
  if (h != SysInvalidHandle) {
    uint64_t times[3];
    const CalendarTime* given[3] = {creation, last_access, modification};
    const uint64_t* pass[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i)
      if (given[i] && given[i]->year != 0 && given[i]->to_file_time(&times[i])) pass[i] = &times[i];
    sys_set_file_time(h, pass[0], pass[1], pass[2]);
    sys_close_handle(h);
  }
  if (restore) set_attributes(path, path_wide, saved);
}
