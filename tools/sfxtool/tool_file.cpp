/*
 * Wraps the sys_ file calls in ToolFile, which owns one handle and shares one file position among
 * its methods, and adds helpers for path text, whole-file and tail reads, and folders. Reads and
 * writes loop until the requested count is done, and seeks join or split 64-bit positions into two
 * 32-bit halves. Failures come back as false, -1 or an empty string. Paths are UTF-16; where the
 * POSIX branches call the system directly, they convert the path to UTF-8 first.
 */
#include "tool_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <limits.h>
#include <unistd.h>
#endif

#include "platform/codepage.h"
#include "platform/path.h"
#include "platform/pe_image.h"

namespace {

// Origins for sys_set_file_pointer; position() passes 1, the current position, directly.
constexpr uint32_t FileBegin = 0;
constexpr uint32_t FileEnd = 2;

}  // namespace

// Closes the previous file first, so one object can be reused without leaking a handle.
bool ToolFile::open_read(const std::u16string& path) {
  close();
  handle_ = sys_create_file_w(path.c_str(), SysGenericRead, SysShareRead, SysOpenExisting, SysFlagSequentialScan);
  return is_open();
}

// Opened without sharing, and with read access as well, so what was written can be read back
// through the same handle.
bool ToolFile::create(const std::u16string& path) {
  close();
  handle_ = sys_create_file_w(path.c_str(), SysGenericRead | SysGenericWrite, 0, SysCreateAlways, 0);
  return is_open();
}

// One call may deliver fewer bytes than asked, so it repeats until count is reached or a call
// delivers 0, the end of the file. An error gives -1 even when earlier calls had already filled
// part of the buffer.
int64_t ToolFile::read(void* buffer, uint32_t count) {
  uint32_t total = 0;
  while (total < count) {
    uint32_t done = 0;
    if (!sys_read_file(handle_, static_cast<uint8_t*>(buffer) + total, count - total, &done)) return -1;
    if (done == 0) break;
    total += done;
  }
  return total;
}

// A short read counts as failure, though the buffer may then be partly filled. The file position
// moves.
bool ToolFile::read_at(uint64_t position, void* buffer, uint32_t count) {
  return seek(position) && read(buffer, count) == static_cast<int64_t>(count);
}

bool ToolFile::write(const void* buffer, uint32_t count) {
  uint32_t total = 0;
  while (total < count) {
    uint32_t done = 0;
    // A call that succeeds but writes 0 bytes is treated as failure; otherwise the loop would
    // never end.
    if (!sys_write_file(handle_, static_cast<const uint8_t*>(buffer) + total, count - total, &done) || done == 0)
      return false;
    total += done;
  }
  return true;
}

bool ToolFile::seek(uint64_t position) {
  int32_t high = static_cast<int32_t>(position >> 32);
  // 0xFFFFFFFF is both the failure mark and a valid low half, as in position 0x1FFFFFFFF. Only the
  // error code tells them apart, so it is cleared first to keep an older error from being mistaken
  // for this call's.
  sys_set_last_error(0);
  uint32_t low = sys_set_file_pointer(handle_, static_cast<int32_t>(position & 0xFFFFFFFFu), &high, FileBegin);
  return !(low == SysInvalidSetFilePointer && sys_last_error() != 0);
}

bool ToolFile::position(uint64_t* out) {
  // Moving by 0 from the current position changes nothing and returns where the file stands; both
  // halves of the distance must be 0 for that.
  int32_t high = 0;
  sys_set_last_error(0);
  uint32_t low = sys_set_file_pointer(handle_, 0, &high, 1);
  if (low == SysInvalidSetFilePointer && sys_last_error() != 0) return false;
  *out = static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low;
  return true;
}

// Moves to the end to learn the size, then seeks back to where the file stood. If that last seek
// fails the result is false although out is already set.
bool ToolFile::size(uint64_t* out) {
  uint64_t here;
  if (!position(&here)) return false;
  int32_t high = 0;
  sys_set_last_error(0);
  uint32_t low = sys_set_file_pointer(handle_, 0, &high, FileEnd);
  if (low == SysInvalidSetFilePointer && sys_last_error() != 0) return false;
  *out = static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low;
  return seek(here);
}

// Cuts or extends the file at the current position, so seek to the wanted length first.
bool ToolFile::truncate_here() { return sys_set_end_of_file(handle_); }

bool ToolFile::close() {
  if (!is_open()) return true;
  bool ok = sys_close_handle(handle_) != 0;
  // Forgotten even when the close failed, so the destructor does not close the same handle again.
  handle_ = SysInvalidHandle;
  return ok;
}

bool read_whole_file(const std::u16string& path, uint64_t limit, std::vector<uint8_t>* out) {
  ToolFile file;
  uint64_t size;
  // The limit is tested before the buffer grows, so an oversized file costs no memory.
  if (!file.open_read(path) || !file.size(&size) || size > limit) return false;
  out->resize(static_cast<size_t>(size));
  return size == 0 || file.read(out->data(), static_cast<uint32_t>(size)) == static_cast<int64_t>(size);
}

namespace {

// Callback for signed_content_length; context is the ToolFile that content_length passes in, so
// the scan moves that file's position.
bool image_read(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
  return static_cast<ToolFile*>(context)->read_at(offset, buffer, count);
}

}  // namespace

uint64_t content_length(ToolFile* file, uint64_t size) { return signed_content_length(image_read, file, size); }

bool read_file_tail(const std::u16string& path, uint32_t count, std::string* out) {
  ToolFile file;
  uint64_t size;
  if (!file.open_read(path) || !file.size(&size)) return false;
  // Shortened before the tail is placed, so the tail ends where the content ends. With 100,000
  // bytes of content and a count of 32,768, reading starts at 67,232.
  size = content_length(&file, size);
  uint32_t n = size < count ? static_cast<uint32_t>(size) : count;
  out->assign(n, '\0');
  return n == 0 || file.read_at(size - n, &(*out)[0], n);
}

std::string utf8_of(const std::u16string& text) {
  if (text.empty()) return std::string();
  // Three bytes per UTF-16 unit are enough: a single unit needs at most three, and a surrogate
  // pair needs four for its two units.
  std::string out(text.size() * 3 + 1, '\0');
  int n = sys_wide_to_multibyte(SysCpUtf8, text.c_str(), static_cast<int>(text.size()), &out[0],
                                static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::u16string wide_of_utf8(const std::string& text) {
  if (text.empty()) return std::u16string();
  // UTF-8 never yields more UTF-16 units than it has bytes.
  std::u16string out(text.size() + 1, u'\0');
  int n = sys_multibyte_to_wide(SysCpUtf8, text.c_str(), static_cast<int>(text.size()), &out[0],
                                static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string ansi_of(const std::u16string& text) {
  if (text.empty()) return std::string();
  // Room for two bytes per unit, as double-byte code pages need; a conversion result of 0 or less
  // gives an empty string.
  std::string out(text.size() * 2 + 1, '\0');
  int n = sys_wide_to_multibyte(SysCpAnsi, text.c_str(), static_cast<int>(text.size()), &out[0],
                                static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string display_of(const std::u16string& path) {
#ifdef _WIN32
  return ansi_of(path);
#else
  return utf8_of(path);
#endif
}

// Adds "\" on every platform unless the folder already ends in either separator; an empty folder
// gives the bare name.
std::u16string join_path(const std::u16string& folder, const std::u16string& name) {
  if (folder.empty()) return name;
  char16_t last = folder.back();
  if (last == u'\\' || last == u'/') return folder + name;
  return folder + u"\\" + name;
}

uint32_t attributes_of(const std::u16string& path) { return sys_get_file_attributes_w(path.c_str()); }

bool remove_file(const std::u16string& path) { return sys_delete_file_w(path.c_str()); }

bool replace_file(const std::u16string& from, const std::u16string& to) {
  return sys_move_file_w(from.c_str(), to.c_str(), SysMoveReplaceExisting);
}

std::u16string tool_folder() {
#ifdef _WIN32
  wchar_t path[PathCapacity];
  DWORD n = GetModuleFileNameW(nullptr, path, PathCapacity);
  // A result that fills the buffer means the path was cut, so it counts as unknown.
  if (n == 0 || n >= PathCapacity) return std::u16string();
  std::u16string out(reinterpret_cast<const char16_t*>(path), n);
#else
  char path[PATH_MAX];
  // readlink adds no terminator, so the returned length alone marks the end of the path.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::u16string();
  std::u16string out = wide_of_utf8(std::string(path, static_cast<size_t>(n)));
#endif
  size_t cut = out.find_last_of(u"\\/");
  return cut == std::u16string::npos ? std::u16string() : out.substr(0, cut + 1);
}

#ifndef _WIN32
// The host name of a path in the stand-in's form: "Z:\..." is the host's "/...", and "\" separates.
std::string host_form(const std::u16string& path) {
  std::string host = utf8_of(path);
  // "Z:\tmp\a" becomes "/tmp/a"; other drive letters are left in place.
  if (host.size() >= 2 && (host[0] == 'Z' || host[0] == 'z') && host[1] == ':') host.erase(0, 2);
  // Replacing byte by byte is sound in UTF-8, where no multi-byte character contains the byte of
  // "\".
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}
#endif

bool remove_folder(const std::u16string& path) {
#ifdef _WIN32
  return RemoveDirectoryW(reinterpret_cast<const wchar_t*>(path.c_str())) != 0;
#else
  // rmdir goes straight to the host, so the path needs its host form here.
  return rmdir(host_form(path).c_str()) == 0;
#endif
}

std::u16string make_temp_folder() {
#ifdef _WIN32
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH) return std::u16string();
  std::u16string root(reinterpret_cast<const char16_t*>(base), n);
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    wchar_t name[64];
    swprintf(name, 64, L"sfxtool-%lu-%u", static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    std::u16string path = join_path(root, std::u16string(reinterpret_cast<const char16_t*>(name)));
    if (CreateDirectoryW(reinterpret_cast<const wchar_t*>(path.c_str()), nullptr)) return path;
    // Only a name already in use is worth another attempt; any other error would meet the next
    // name as well.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return std::u16string();
#else
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/sfxtool-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so it needs a writable copy ending in
  // NUL.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (!mkdtemp(name.data())) return std::u16string();
  return wide_of_utf8(name.data());
#endif
}
