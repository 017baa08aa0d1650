/*
 * Feeds the engine archive bytes through one buffer, described by read_pos, bytes_left and
 * buffer_offset in engine_state. input_read copies bytes as stored, while input_next_byte serves
 * member data: it refills, confines the buffer to the member, then decrypts. Both refill through
 * input_read_raw, which moves on to the next volume when a split archive's file runs short.
 * Confinement is followed by a release, so that bytes held back after the member become readable
 * again.
 */
#include "zip/archive_input.h"

#include <new>

#include "codec/zip_crypto.h"
#include "platform/disk_file.h"
#include "platform/mem.h"
#include "platform/str.h"
#include "zip/aes_member.h"
#include "zip/report.h"

void volume_extension(int32_t k, char* out) {
  // k counts from 0 and the name from 1: 0 gives "z01", 98 gives "z99" and 99 gives "z100".
  str_format(out, k < 99 ? "z%02d" : "z%03d", k + 1);
}

void input_close_volume() {
  EngineState& e = engine_state;
  if (!e.volume_file) return;
  // The object was built by placement new in mem_alloc memory, so its destructor is called by hand
  // before the block is freed.
  e.volume_file->~DiskFile();
  mem_free(e.volume_file);
  e.volume_file = nullptr;
}

bool input_open_volume() {
  EngineState& e = engine_state;
  input_close_volume();
  void* block = mem_alloc(sizeof(DiskFile));
  if (!block) fatal_no_memory();
  e.volume_file = new (block) DiskFile();
  if (!e.volume_file->open(e.archive_path, e.archive_path_wide, false, false)) {
    report_open_error(e.archive_path);
    // The unopened object stays: the next access to it is fatal, and its message should name the
    // volume that is missing.
    str_copy_safe(e.volume_file->name, e.archive_path, PathCapacity);
    return false;
  }
  return true;
}

int32_t input_read_volume(uint8_t* dst, uint32_t n) {
  EngineState& e = engine_state;
  if (e.volume_limited) {
    int64_t at = e.volume_file->tell();
    // A failed tell counts as no room, so the read ends instead of passing volume_end.
    int64_t room = at < 0 ? 0 : e.volume_end - at;
    if (room <= 0) return 0;
    if (static_cast<int64_t>(n) > room) n = static_cast<uint32_t>(room);
  }
  return e.volume_file->read(dst, n);
}

// Points archive_path at volume k; the wide form is dropped for good. The other volumes are files
// of their own, read whole.
static void name_volume(int32_t k) {
  EngineState& e = engine_state;
  e.volume_limited = false;
  e.archive_path_wide[0] = 0;
  char ext[16];
  if (k >= static_cast<int32_t>(e.end.this_disk)) {
    str_copy(ext, "zip");
  } else {
    volume_extension(k, ext);
  }
  set_ext(e.archive_path, ext);
}

int32_t input_read_raw(uint8_t* dst, uint32_t n) {
  EngineState& e = engine_state;
  int32_t got = input_read_volume(dst, n);
  if (got < 0) got = 0;
  // A short read means that the volume is used up: if 3,000 of 8,192 bytes came, the other 5,192
  // are asked of the next volume. The last volume has no successor.
  if (e.split_archive && static_cast<uint32_t>(got) != n && e.volume_index != -1 &&
      e.volume_index < static_cast<int32_t>(e.end.this_disk)) {
    ++e.volume_index;
    name_volume(e.volume_index);
    if (!input_open_volume()) return got;
    int32_t more = input_read_volume(dst + got, n - got);
    if (more > 0) got += more;
  }
  return got;
}

uint32_t input_read(uint8_t* dst, uint32_t n) {
  EngineState& e = engine_state;
  uint32_t copied = 0;
  while (copied < n) {
    if (e.bytes_left <= 0) {
      int32_t got = input_read_raw(e.input_buffer, InputBufferSize);
      if (got <= 0) break;
      e.bytes_left = got;
      e.buffer_offset += InputBufferSize;
      e.read_pos = e.input_buffer;
    }
    uint32_t take = n - copied;
    if (static_cast<int64_t>(take) > e.bytes_left) take = static_cast<uint32_t>(e.bytes_left);
    mem_copy(dst + copied, e.read_pos, take);
    e.read_pos += take;
    e.bytes_left -= take;
    copied += take;
  }
  return copied;
}

int32_t input_next_byte() {
  EngineState& e = engine_state;
  if (e.member_bytes_left <= 0) {
    --e.member_bytes_left;
    e.bytes_left = 0;
    return -1;
  }
  int32_t got = input_read_raw(e.input_buffer, InputBufferSize);
  if (got <= 0) {
    e.bytes_left = 0;
    return -1;
  }
  e.bytes_left = got;
  e.buffer_offset += InputBufferSize;
  e.read_pos = e.input_buffer;
  // Confining comes before decrypting, because the cipher state must advance over member bytes
  // only.
  input_limit_to_member();
  if (e.entry->flags & EntryEncrypted) decrypt_member_bytes(e.read_pos, e.bytes_left);
  if (--e.bytes_left < 0) {
    // The confinement left nothing of this refill to the member (its data had all been placed
    // already): the member has ended.
    e.bytes_left = 0;
    return -1;
  }
  return *e.read_pos++;
}

EngineStatus input_seek(int64_t offset) {
  EngineState& e = engine_state;
  int64_t absolute = add_wrapping(e.archive_prefix, offset);
  if (absolute < 0) return BadArchive;
  // The buffer is loaded on 8,192-byte boundaries: position 10,000 gives block 8,192 and 1,808
  // within it.
  int64_t block = absolute & ~static_cast<int64_t>(InputBufferSize - 1);
  int64_t within = absolute - block;
  if (block != e.buffer_offset) {
    e.volume_file->seek(block, SeekOrigin::Begin);
    e.buffer_offset = e.volume_file->tell();
    int32_t got = input_read_volume(e.input_buffer, InputBufferSize);
    if (got <= 0) {
      e.bytes_left = got < 0 ? 0 : got;
      e.read_pos = e.input_buffer;
      return UnexpectedEnd;
    }
    e.bytes_left = got - within;
    e.read_pos = e.input_buffer + within;
  } else {
    // In the same block, the bytes already consumed are added back before the new start is taken
    // off, so a seek can also go backwards without touching the file.
    e.bytes_left += (e.read_pos - e.input_buffer) - within;
    e.read_pos = e.input_buffer + within;
  }
  return Ok;
}

int64_t input_position() {
  EngineState& e = engine_state;
  return sub_wrapping(e.buffer_offset + (e.read_pos - e.input_buffer), e.archive_prefix);
}

void input_limit_to_member() {
  EngineState& e = engine_state;
  // With 8,000 bytes buffered and 3,000 left in the member, bytes_left becomes 3,000, 5,000 are
  // held and none are still to come. With 20,000 left, nothing is held and 12,000 are still to
  // come.
  int64_t c = e.member_bytes_left > 0 ? e.member_bytes_left : 0;
  if (e.bytes_left > c) {
    e.held_pos = e.read_pos + c;
    e.held_bytes = e.bytes_left - c;
    e.bytes_left = c;
  } else {
    e.held_bytes = 0;
  }
  e.member_bytes_left = c - e.bytes_left;
}

void input_release_limit() {
  EngineState& e = engine_state;
  if (e.bytes_left > 0) e.member_bytes_left += e.bytes_left;
  if (e.held_bytes > 0) {
    // Unread member bytes lie directly before the held ones. If 200 member bytes are unread and
    // 5,000 are held, reading resumes 200 before held_pos with 5,200 bytes.
    e.bytes_left = e.member_bytes_left + e.held_bytes;
    e.read_pos = e.held_pos - e.member_bytes_left;
    e.held_bytes = 0;
  } else if (e.bytes_left < 0) {
    e.bytes_left = 0;
  }
}

void input_switch_to_first_volume() {
  EngineState& e = engine_state;
  name_volume(0);
  input_open_volume();
  e.volume_index = 0;
}

void input_select_volume(uint32_t disk) {
  EngineState& e = engine_state;
  if (static_cast<int32_t>(disk) == e.volume_index) return;
  name_volume(static_cast<int32_t>(disk));
  e.volume_index = static_cast<int32_t>(disk);
  input_open_volume();
}
