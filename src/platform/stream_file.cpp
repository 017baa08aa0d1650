/*
 * Opens, reads, writes, positions and closes files through the system seam, with one heap object
 * per open handle. Both open functions turn a mode string into access, share and disposition
 * values and end in wrap_handle, which ties the handle to its object. stream_close releases both,
 * so the pointer must not be used afterwards.
 */
#include "platform/stream_file.h"

#include "platform/file_system.h"
#include "platform/mem.h"

static StreamFile* wrap_handle(SysHandle h) {
  if (h == SysInvalidHandle) return nullptr;
  StreamFile* f = static_cast<StreamFile*>(mem_alloc(sizeof(StreamFile)));
  if (!f) {
    sys_close_handle(h);  // no object to own it: the file must not stay open
    return nullptr;
  }
  f->handle = h;
  return f;
}

StreamFile* stream_open(const char* name, const wchar16* name_wide, const char* mode, bool shared) {
  // A null mode becomes an empty one, which takes the write branch and so truncates an existing
  // file.
  if (!mode) mode = "";
  uint32_t access, share, disposition;
  if (mode[0] == 'r') {
    access = SysGenericRead | (mode[1] == '+' ? SysGenericWrite : 0);
    share = SysShareRead | (shared ? SysShareWrite : 0);
    disposition = SysOpenExisting;
  } else {
    access = SysGenericWrite;
    share = SysShareRead;
    disposition = SysCreateAlways;
  }
  SysHandle h = use_wide_name(name_wide)
                    ? sys_create_file_w(name_wide, access, share, disposition, SysFlagSequentialScan)
                    : sys_create_file_a(name, access, share, disposition, SysFlagSequentialScan);
  return wrap_handle(h);
}

StreamFile* stream_open_ansi(const char* name, const char* mode) {
  if (!mode) mode = "";
  uint32_t access = mode[0] == 'r' && mode[1] != '+' ? SysGenericRead : SysGenericWrite;
  // Unlike in stream_open, a mode such as "a" opens an existing file without emptying it, and
  // writing starts at position 0.
  uint32_t disposition = mode[0] == 'w' ? SysCreateAlways : SysOpenExisting;
  return wrap_handle(sys_create_file_a(name, access, SysShareRead, disposition, SysFlagSequentialScan));
}

// The byte count of one transfer; 0 when it does not fit the 32-bit count of the system call.
static uint32_t transfer_bytes(uint32_t item_size, uint32_t count) {
  // 65,537 items of 65,536 bytes would wrap to 65,536 in 32 bits; the 64-bit product exceeds the
  // limit and gives 0.
  uint64_t bytes = static_cast<uint64_t>(item_size) * count;
  return bytes > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(bytes);
}

uint32_t stream_read(void* buffer, uint32_t item_size, uint32_t count, StreamFile* file) {
  uint32_t bytes = transfer_bytes(item_size, count), done = 0;
  // An item_size of 0 makes bytes 0 and returns here, before the division below.
  if (!file || bytes == 0 || !sys_read_file(file->handle, buffer, bytes, &done)) return 0;
  // A partial last item is not counted although the file position has passed it: 10 bytes of
  // 4-byte items give 2.
  return done / item_size;
}

uint32_t stream_write(const void* buffer, uint32_t item_size, uint32_t count, StreamFile* file) {
  uint32_t bytes = transfer_bytes(item_size, count), done = 0;
  if (!file || bytes == 0 || !sys_write_file(file->handle, buffer, bytes, &done)) return 0;
  return done / item_size;
}

FileResult stream_seek(StreamFile* file, int32_t offset, SeekOrigin origin) {
  return sys_set_file_pointer(file->handle, offset, nullptr, static_cast<uint32_t>(origin)) == SysInvalidSetFilePointer
             ? FileResult::Failed
             : FileResult::Done;
}

uint32_t stream_tell(StreamFile* file) {
  return sys_set_file_pointer(file->handle, 0, nullptr, static_cast<uint32_t>(SeekOrigin::Current));
}

SysHandle stream_handle(StreamFile* file) { return file->handle; }

FileResult stream_close(StreamFile* file) {
  if (!file) return FileResult::Failed;
  int closed = sys_close_handle(file->handle);
  mem_free(file);
  return closed ? FileResult::Done : FileResult::Failed;
}
