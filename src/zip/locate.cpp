/*
 * Finds the end record by scanning back through the input buffer, derives archive_prefix from
 * where it was found, checks that a central header stands at the directory's start and then hands
 * over to walk_central_directory. During the walk, handle_member calls seek_local_header to place
 * the input at each member's data. Everything works on engine_state: buffer_offset, read_pos and
 * bytes_left describe what the shared buffer holds, so code that loads the buffer must set all
 * three. Wrong offsets are tolerated where a signature proves another position right, at the price
 * of a DataError status.
 */
#include "zip/locate.h"

#include "platform/dir_scan.h"
#include "platform/disk_file.h"
#include "platform/mem.h"
#include "platform/message_text.h"
#include "platform/pe_image.h"
#include "res/message_ids.h"
#include "zip/archive_input.h"
#include "zip/engine_status.h"
#include "zip/info_log.h"
#include "zip/report.h"
#include "zip/walk.h"

static void report_corrupt() { report_error(message_text(MsgArchiveCorrupt)); }

// Loads `count` bytes at file offset `offset` into the buffer as a fresh block.
static bool load_block(int64_t offset, uint32_t count) {
  EngineState& e = engine_state;
  e.volume_file->seek(offset, SeekOrigin::Begin);
  int32_t got = input_read_volume(e.input_buffer, count);
  e.buffer_offset = offset;
  e.read_pos = e.input_buffer;
  // The three position fields are set even after a short or failed read, so the buffer state stays
  // consistent; a negative count becomes 0.
  e.bytes_left = got > 0 ? got : 0;
  return got == static_cast<int32_t>(count);
}

// The buffer holds `valid` bytes followed by the 3 carry bytes; candidates from `from` down to 0.
static bool scan_down(int64_t from, uint32_t signature, int64_t* found) {
  // The index is signed: a start below 0, from a tail shorter than the record, ends the loop
  // before anything is read.
  for (int64_t i = from; i >= 0; --i) {
    if (signature_at(engine_state.input_buffer + i, signature)) {
      *found = engine_state.buffer_offset + i;
      return true;
    }
  }
  return false;
}

// Puts the first 3 bytes of the block just searched behind the end of the buffer. The next block
// loaded is the one before it in the file, so a signature that straddles the two blocks, with 1 to
// 3 bytes in the later one, is still seen whole.
static void keep_carry() {
  uint8_t* b = engine_state.input_buffer;
  b[InputBufferSize] = b[0];
  b[InputBufferSize + 1] = b[1];
  b[InputBufferSize + 2] = b[2];
}

bool search_signature_backward(uint64_t limit, uint32_t signature, uint32_t record_length, int64_t* position) {
  EngineState& e = engine_state;
  uint8_t* b = e.input_buffer;
  int64_t size = e.archive_size;
  // The end record is compared from 22 bytes before the end, the Zip64 one from 60 (its locator
  // follows it); a shorter tail cannot hold the start of a whole record.
  int64_t back = record_length == EndRecordSize ? EndRecordSize : Zip64EndRecordRead;
  // With a 22-byte record and a tail of 18, the record starts 4 bytes before the tail, so its
  // signature lies wholly in the preceding block and the tail can be skipped. At 19 one signature
  // byte falls into the tail, which must then be loaded for its carry bytes.
  int64_t min_tail = record_length == EndRecordSize ? 19 : record_length + 1;
  // A file that fits the buffer is searched whole, whatever the limit.
  if (size <= static_cast<int64_t>(InputBufferSize)) {
    if (size <= 0 || !load_block(0, static_cast<uint32_t>(size))) return false;
    b[size] = b[size + 1] = b[size + 2] = 0;
    return scan_down(size - back, signature, position);
  }
  int64_t tail = size % InputBufferSize;
  b[InputBufferSize] = b[InputBufferSize + 1] = b[InputBufferSize + 2] = 0;
  if (tail >= min_tail) {
    if (!load_block(size - tail, static_cast<uint32_t>(tail))) return false;
    // Bytes past the tail are not file data: clear them so no stale candidate straddles into them.
    mem_set(b + tail, 0, static_cast<uint32_t>(InputBufferSize + 3 - tail));
    if (scan_down(tail - back, signature, position)) return true;
    keep_carry();
  }
  // Needed when the tail was skipped: the loop steps down from buffer_offset, which load_block
  // moves to each block it reads. It is a multiple of the buffer size, so the last step lands
  // exactly on 0.
  e.buffer_offset = size - tail;
  uint64_t span = limit > static_cast<uint64_t>(tail) ? limit - static_cast<uint64_t>(tail) : 0;
  // Rounded up to whole blocks, so the search can reach up to one block less a byte beyond the
  // limit.
  uint64_t blocks = (span + InputBufferSize - 1) / InputBufferSize;
  for (uint64_t k = 0; k < blocks; ++k) {
    int64_t offset = e.buffer_offset - InputBufferSize;
    if (offset < 0) break;
    if (!load_block(offset, InputBufferSize)) return false;
    if (scan_down(InputBufferSize - 1, signature, position)) return true;
    keep_carry();
  }
  return false;
}

EngineStatus find_zip64_end_record(uint64_t limit) {
  EngineState& e = engine_state;
  // This value stays in place afterwards, and find_end_record takes its signature from the same
  // field, so the field must be set again before another archive is searched.
  e.end_signature = Zip64EndRecordSignature;
  int64_t at;
  if (!search_signature_backward(limit, e.end_signature, Zip64EndRecordLength, &at)) return CannotOpen;
  // Replaces the position of the ordinary end record, because the directory is expected to end
  // where the Zip64 record begins.
  e.end_position = at;
  uint8_t record[Zip64EndRecordRead];
  if (input_seek(at) != Ok || input_read(record, Zip64EndRecordRead) != Zip64EndRecordRead) return UnexpectedEnd;
  merge_zip64_end_record(record, &e.end);
  return Ok;
}

EngineStatus find_end_record(uint64_t limit) {
  EngineState& e = engine_state;
  int64_t at;
  if (!search_signature_backward(limit, e.end_signature, EndRecordSize, &at)) {
    report_error(message_text(MsgUnknownFormat));
    return CannotOpen;
  }
  e.end_position = at;
  uint8_t record[EndRecordSize];
  EngineStatus r = Ok;
  if (input_seek(at) != Ok || input_read(record, EndRecordSize) != EndRecordSize) {
    r = UnexpectedEnd;
  } else {
    parse_end_record(record, &e.end);
    // The Zip64 values are merged over the parsed record, so parsing has to come first. The Zip64
    // record stands before the end record, hence the wider limit.
    if (end_record_has_markers(&e.end)) r = find_zip64_end_record(limit + 76);
  }
  if (r != Ok) {
    // The end record cut short, or its Zip64 record missing or cut short: said as well.
    report_error(message_text(MsgUnknownFormat));
    return r;
  }
  // Computed only after the merge, since the Zip64 record can replace both values.
  e.expected_directory_end = static_cast<int64_t>(e.end.directory_offset + e.end.directory_size);
  return Ok;
}

// Reads directly from the file and leaves the buffer fields alone; only the file position moves,
// and load_block seeks for itself.
static bool read_from_volume(void*, uint64_t offset, uint8_t* buffer, uint32_t count) {
  EngineState& e = engine_state;
  e.volume_file->seek(static_cast<int64_t>(offset), SeekOrigin::Begin);
  return e.volume_file->read(buffer, count) == static_cast<int32_t>(count);
}

// A signed module's certificate table and whatever follows it can be changed without breaking the
// signature: the archive is searched and read only in the bytes before it.
static void limit_to_signed_content(uint64_t file_size) {
  EngineState& e = engine_state;
  uint64_t length = signed_content_length(read_from_volume, nullptr, file_size);
  e.archive_size = static_cast<int64_t>(length);
  e.volume_limited = length != file_size;
  e.volume_end = e.archive_size;
}

static bool read_central_signature() {
  uint8_t sig[SignatureSize];
  return input_read(sig, SignatureSize) == SignatureSize && signature_at(sig, CentralHeaderSignature);
}

// Once input_open_volume has been called, every return closes the volume.
EngineStatus open_archive() {
  EngineState& e = engine_state;
  DirEntry found;
  if (!find_entry(e.archive_path, e.archive_path_wide, &found)) {
    report_open_error(e.archive_path);
    return CannotOpen;
  }
  if (found.is_folder) {
    report_open_error(e.archive_path);
    return ArchiveIsFolder;
  }
  if (!input_open_volume()) {
    input_close_volume();
    return CannotOpen;
  }
  // Must precede the search, which counts back from archive_size and not from the file's real end.
  limit_to_signed_content(found.size);
  e.buffer_offset = 0;
  uint64_t limit = static_cast<uint64_t>(e.archive_size);
  if (limit > EndSearchLimit) limit = EndSearchLimit;
  if (find_end_record(limit) != Ok) {
    input_close_volume();
    return CannotOpen;
  }
  if (e.end.comment_length) input_seek(add_wrapping(input_position(), e.end.comment_length));
  e.split_archive = e.end.this_disk != 0;
  e.volume_index = -1;
  // Example: a directory at 10,000 with 500 bytes should end at 10,500; an end record found at
  // 60,500 gives a prefix of 50,000.
  e.archive_prefix = sub_wrapping(e.end_position, e.expected_directory_end);
  EngineStatus status = Ok;
  if (e.archive_prefix < 0) {
    report_corrupt();
    status = DataError;
  } else if (e.archive_prefix > 0 && e.end.directory_offset == 0 && e.end.directory_size != 0) {
    report_corrupt();
    // A zero offset with a non-empty directory is taken as not filled in. With the end record at
    // 5,000 and a directory of 600 bytes the prefix is 4,400, which is just where the directory
    // starts, so it becomes the offset.
    e.end.directory_offset = static_cast<uint64_t>(e.archive_prefix);
    e.archive_prefix = 0;
    status = DataError;
  }
  if (e.expected_directory_end == 0 && e.end.directory_size == 0) {
    if (status != Ok) report_corrupt();
    if (status == Ok) report_error(message_text(MsgNothingToExtract), e.archive_path);
    input_close_volume();
    return status <= Warning ? Warning : status;
  }
  int64_t directory = static_cast<int64_t>(e.end.directory_offset);
  EngineStatus r = input_seek(directory);
  if (r == BadArchive) {
    report_corrupt();
    input_close_volume();
    return BadArchive;
  }
  if (r != Ok || !read_central_signature()) {
    // No central header with the prefix applied: the same offset is tried once more as counted
    // from the file's first byte.
    e.archive_prefix = 0;
    r = input_seek(directory);
    if (r == Ok && read_central_signature()) {
      report_corrupt();
      status = DataError;
    } else {
      report_corrupt();
      input_close_volume();
      return r != Ok ? r : BadArchive;
    }
  }
  // The check consumed the signature, so the input goes back to the first central header for the
  // walk.
  r = input_seek(directory);
  if (r != Ok) {
    input_close_volume();
    return r;
  }
  raise_status(&status, walk_central_directory());
  input_close_volume();
  return status;
}

// Success leaves the input just behind the signature, where read_local_header continues.
static bool read_local_signature() {
  uint8_t sig[SignatureSize];
  return input_read(sig, SignatureSize) == SignatureSize && signature_at(sig, LocalHeaderSignature);
}

bool seek_local_header(const ArchiveEntry* entry, bool first_member, EngineStatus* status, int64_t* saved_prefix) {
  EngineState& e = engine_state;
  int64_t stored = static_cast<int64_t>(entry->header_offset);
  int64_t position = add_wrapping(stored, e.archive_prefix);
  if (position < 0) {
    report_corrupt();
    // Only the first member may drop the prefix here; the old value is kept so that a later member
    // can bring it back.
    if (first_member && e.archive_prefix != 0) {
      *saved_prefix = e.archive_prefix;
      e.archive_prefix = 0;
      position = stored;
      *status = DataError;
      if (position < 0) {
        report_corrupt();
        *status = BadArchive;
        return false;
      }
    } else {
      *status = BadArchive;
      return false;
    }
  }
  // The mask rounds down to a block start and relies on the buffer size being a power of two.
  int64_t block = position & ~static_cast<int64_t>(InputBufferSize - 1);
  int64_t within = position - block;
  if (block == e.buffer_offset && !e.split_archive) {
    // The block is already loaded, so only the split between read and unread bytes moves: with 300
    // read, 700 left and a target of 100, bytes_left becomes 900. A split archive reloads, as the
    // offset alone does not tell the volume.
    e.bytes_left += (e.read_pos - e.input_buffer) - within;
    e.read_pos = e.input_buffer + within;
  } else {
    e.volume_file->seek(block, SeekOrigin::Begin);
    e.buffer_offset = block;
    int32_t got = input_read_raw(e.input_buffer, InputBufferSize);
    if (got <= 0) {
      e.bytes_left = 0;
      e.read_pos = e.input_buffer;
      report_corrupt();
      *status = BadArchive;
      return false;
    }
    e.bytes_left = got - within;
    e.read_pos = e.input_buffer + within;
  }
  uint8_t sig[SignatureSize];
  uint32_t got = input_read(sig, SignatureSize);
  if (got == 0) {
    report_corrupt();
    *status = BadArchive;
    return false;
  }
  if (got == SignatureSize && signature_at(sig, LocalHeaderSignature)) return true;
  report_corrupt();
  *status = DataError;
  // Example: prefix 50,000 and a first header stored at 120. Nothing at 50,120, so the prefix is
  // saved, set to 0 and 120 is tried.
  if (first_member && e.archive_prefix != 0) {
    *saved_prefix = e.archive_prefix;
    e.archive_prefix = 0;
  } else if (e.archive_prefix != 0 || *saved_prefix == 0) {
    return false;
  } else {
    // The prefix was dropped earlier and this member is not at its plain offset, so the saved
    // value returns. Being nonzero again, it makes the next such miss give up in the branch above.
    e.archive_prefix = *saved_prefix;
  }
  // A successful retry returns true but leaves DataError in the walk's status.
  if (input_seek(stored) != Ok || !read_local_signature()) {
    report_corrupt();
    *status = BadArchive;
    return false;
  }
  return true;
}
