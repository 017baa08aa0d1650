// Files of the tool, opened by UTF-16 path through the system seam: a reader with 64-bit
// positions for archives, modules and the files of a folder, and the installer being written.
// No messages: callers say what failed.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/sys.h"

class ToolFile {
 public:
  ToolFile() : handle_(SysInvalidHandle) {}
  ~ToolFile() { close(); }
  ToolFile(const ToolFile&) = delete;
  ToolFile& operator=(const ToolFile&) = delete;

  bool open_read(const std::u16string& path);
  bool create(const std::u16string& path);  // write, replacing any file of that name
  bool is_open() const { return handle_ != SysInvalidHandle; }
  // Bytes read (fewer only at the end of the file), -1 on failure.
  int64_t read(void* buffer, uint32_t count);
  // Exactly `count` bytes at `position`.
  bool read_at(uint64_t position, void* buffer, uint32_t count);
  bool write(const void* buffer, uint32_t count);
  bool seek(uint64_t position);
  bool position(uint64_t* out);
  bool size(uint64_t* out);
  bool truncate_here();
  bool close();  // true when nothing was open or the close succeeded

 private:
  SysHandle handle_;
};

// The whole file; false when it cannot be read or is larger than `limit` bytes.
bool read_whole_file(const std::u16string& path, uint64_t limit, std::vector<uint8_t>* out);

// The bytes of the file the module reads from: all of them, or for a signed executable those
// before its certificate table (what follows the table is not covered by the signature).
uint64_t content_length(ToolFile* file, uint64_t size);
// The last `count` bytes of the file's content (all of a shorter one), as the module reads its
// script.
bool read_file_tail(const std::u16string& path, uint32_t count, std::string* out);

// Path text: UTF-16 paths of the tool and their UTF-8 and ANSI forms.
std::string utf8_of(const std::u16string& text);
std::u16string wide_of_utf8(const std::string& text);
std::string ansi_of(const std::u16string& text);  // empty when the ANSI code page cannot hold it
// A name for messages: UTF-8 on POSIX terminals, the ANSI code page on Windows.
std::string display_of(const std::u16string& path);
std::u16string join_path(const std::u16string& folder, const std::u16string& name);
uint32_t attributes_of(const std::u16string& path);  // 0xFFFFFFFF when missing
bool remove_file(const std::u16string& path);
// Replaces `to` by `from` (both files of one folder).
bool replace_file(const std::u16string& from, const std::u16string& to);
// The folder of the running tool, with a trailing separator; empty when unknown.
std::u16string tool_folder();
bool remove_folder(const std::u16string& path);  // an empty folder
// A new, empty folder under the system's temporary folder; empty when none can be made.
std::u16string make_temp_folder();
