/*
 * Wraps one system file handle with 64-bit positions, a pair of names and error reports that end
 * the process. open and create obtain the handle, keep the names for messages and deletion, and
 * enter the object in the open-file table; close releases the handle and normally removes the
 * entry. Reading and seeking have a raw form that returns failure and a reporting form built on
 * it, while tell and close report by themselves. is_new decides whether the destructor deletes a
 * file that is still open.
 */
#include "platform/disk_file.h"

#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/file_system.h"
#include "platform/file_table.h"
#include "platform/str.h"
#include "platform/wstr.h"

// A failing read from a console or pipe is tried once more with this many bytes: such handles
// refuse large single reads.
static const uint32_t device_read_limit = 20000;

DiskFile::DiskFile() : handle(SysInvalidHandle), is_new(false), report_errors(true), close_count(0) {
  name[0] = 0;
  name_wide[0] = 0;
}

DiskFile::~DiskFile() {
  if (handle != SysInvalidHandle) {
    if (is_new) {
      close_and_delete();
    } else {
      close();
    }
  }
  // A close that failed inside close_all_files leaves the slot; it must not outlive the object.
  unregister_open_file(this);
}

static SysHandle create_by_pair(const char* name, const wchar16* name_wide, uint32_t access, uint32_t share,
                                uint32_t disposition, uint32_t flags) {
  if (use_wide_name(name_wide)) return sys_create_file_w(name_wide, access, share, disposition, flags);
  return sys_create_file_a(name, access, share, disposition, flags);
}

// Names are at most 1,023 characters; longer input is cut rather than overrunning the copies.
static void store_names(DiskFile* f, const char* name, const wchar16* name_wide) {
  // The UTF-16 copy is stored first because a null 8-bit name is converted from it below.
  if (name_wide) {
    wstr_copy_n(f->name_wide, name_wide, PathCapacity - 1);
    f->name_wide[PathCapacity - 1] = 0;
  } else {
    f->name_wide[0] = 0;
  }
  if (name) {
    str_copy_safe(f->name, name, PathCapacity);
  } else if (!wide_to_ansi(f->name_wide, f->name, PathCapacity)) {
    f->name[0] = 0;
  }
}

bool DiskFile::open(const char* file_name, const wchar16* file_name_wide, bool shared, bool update) {
  is_new = false;
  uint32_t access = SysGenericRead | (update ? SysGenericWrite : 0);
  uint32_t share = SysShareRead | (shared ? SysShareWrite : 0);
  SysHandle h = create_by_pair(file_name, file_name_wide, access, share, SysOpenExisting, SysFlagSequentialScan);
  if (h == SysInvalidHandle) return false;
  handle = h;
  store_names(this, file_name, file_name_wide);
  register_open_file(this);
  return true;
}

bool DiskFile::create(const char* file_name, const wchar16* file_name_wide, bool shared) {
  uint32_t share = shared ? SysShareRead : 0;
  handle = create_by_pair(file_name, file_name_wide, SysGenericRead | SysGenericWrite, share, SysCreateAlways, 0);
  is_new = true;
  store_names(this, file_name, file_name_wide);
  if (handle == SysInvalidHandle) return false;
  register_open_file(this);
  return true;
}

int32_t DiskFile::read_raw(void* buffer, uint32_t count) {
  uint32_t done = 0;
  if (sys_read_file(handle, buffer, count, &done)) return static_cast<int32_t>(done);
  // Recurses at most once: the second call asks for exactly 20,000 bytes, which is not above the
  // limit, so another failure returns -1. After a retry the caller can get fewer bytes than it
  // asked for without being at the end of the file.
  if (count > device_read_limit && is_device()) return read_raw(buffer, device_read_limit);
  return -1;
}

int32_t DiskFile::read(void* buffer, uint32_t count) {
  int32_t n = read_raw(buffer, count);
  if (n == -1 && report_errors) fatal_read_error(name);  // a failed read is never retried
  return n;
}

bool DiskFile::seek_raw(int64_t offset, SeekOrigin origin) {
  if (handle == SysInvalidHandle) return true;
  // For example, -22 from the end of a 1,000-byte file becomes 978 from the beginning. tell and
  // length report their own failures, so even this raw form can end the process while
  // report_errors is set.
  if (offset < 0 && origin != SeekOrigin::Begin) {
    offset += origin == SeekOrigin::Current ? tell() : length();
    origin = SeekOrigin::Begin;
  }
  // The system call takes the offset in two halves: 0x140000000 (5 GiB) gives high 1 and low
  // 0x40000000.
  int32_t high = static_cast<int32_t>(static_cast<uint64_t>(offset) >> 32);
  uint32_t low = sys_set_file_pointer(handle, static_cast<int32_t>(static_cast<uint32_t>(offset)), &high,
                                      static_cast<uint32_t>(origin));
  // The marker value is also a valid low half, as at position 4,294,967,295, so only a nonzero
  // last error along with it means failure.
  return !(low == SysInvalidSetFilePointer && sys_last_error() != 0);
}

void DiskFile::seek(int64_t offset, SeekOrigin origin) {
  if (!seek_raw(offset, origin) && report_errors) fatal_seek_error(name);
}

int64_t DiskFile::tell() {
  int32_t high = 0;
  // Moving by zero bytes from the current position changes nothing and returns that position.
  uint32_t low = sys_set_file_pointer(handle, 0, &high, static_cast<uint32_t>(SeekOrigin::Current));
  if (low == SysInvalidSetFilePointer && sys_last_error() != 0) {
    if (report_errors) fatal_seek_error(name);
    return -1;
  }
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

int64_t DiskFile::length() {
  // The saved position is restored only while the file is the one it was taken from: a file
  // closed in between (close_count moved) is not touched again.
  int64_t saved_position = tell();
  uint32_t saved_close_count = close_count;
  seek(0, SeekOrigin::End);
  int64_t result = tell();
  if (close_count == saved_close_count) seek(saved_position, SeekOrigin::Begin);
  return result;
}

bool DiskFile::is_device() {
  if (handle == SysInvalidHandle) return false;
  uint32_t type = sys_get_file_type(handle);
  return type == SysFileTypeChar || type == SysFileTypePipe;
}

bool DiskFile::set_times(const CalendarTime* modification, const CalendarTime* creation,
                         const CalendarTime* last_access) {
  // This is the order the system call expects, not that of the parameters; a slot left null in
  // `pass` keeps the file's existing time.
  const CalendarTime* given[3] = {creation, last_access, modification};
  uint64_t times[3];
  const uint64_t* pass[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i)
    if (given[i] && given[i]->year != 0 && given[i]->to_file_time(&times[i])) pass[i] = &times[i];
  return sys_set_file_time(handle, pass[0], pass[1], pass[2]);
}

bool DiskFile::close() {
  if (handle == SysInvalidHandle) {
    ++close_count;
    return true;
  }
  bool ok = sys_close_handle(handle) == 1;
  // While closing_all is set, a file whose close failed keeps its table entry; otherwise the entry
  // goes whatever the outcome.
  if (ok || closing_all == 0) unregister_open_file(this);
  // The object is marked closed before the error is reported, because fatal_close_error does not
  // return and code run on the way out must not find a handle to close again.
  handle = SysInvalidHandle;
  ++close_count;
  if (!ok && report_errors) fatal_close_error(name);
  return ok;
}

bool DiskFile::close_and_delete() {
  // Windows refuses to delete a file while a handle without delete sharing is open, and neither
  // open nor create asks for that sharing. The result of close is not looked at, so deletion is
  // tried even after a failed close.
  if (handle != SysInvalidHandle) close();
  return delete_file(name, name_wide);
}

bool set_handle_mtime(SysHandle handle, uint32_t dos_date_time) {
  CalendarTime time;
  time.from_dos(dos_date_time);
  uint64_t file_time;
  // A zero date-time gives month 0 and day 0, which to_file_time refuses, so the file keeps its
  // time and the result is false.
  return time.year != 0 && time.to_file_time(&file_time) && sys_set_file_time(handle, nullptr, nullptr, &file_time);
}

void set_file_mtime(const char* name, const wchar16* name_wide, uint32_t dos_date_time) {
  DiskFile file;
  // Setting times needs write access, hence `update`. No explicit close follows: open has cleared
  // is_new, so the destructor closes the file without deleting it.
  if (!file.open(name, name_wide, false, true)) return;
  CalendarTime time;
  time.from_dos(dos_date_time);
  file.set_times(&time, nullptr, nullptr);
}
