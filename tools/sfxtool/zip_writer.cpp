/*
 * Writes a ZIP archive front to back into an output file while its central directory grows in
 * memory. Use starts with zip_writer_init, goes on with the zip_add functions in the order the
 * members shall have, and ends with zip_finish, which writes the collected directory and the end
 * records. For a file, a provisional local header goes out first, then the data, and then the
 * header is written again in place with the CRC and sizes now known. Members of an existing
 * archive are copied as one range and only their offsets change. The functions share the
 * ZipWriter, whose output position must stay at the end of what is written between calls.
 */
#include "zip_writer.h"

#include <string.h>

#include <zlib.h>
#ifdef SFX_TOOL_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "codec/crc32.h"
#include "platform/calendar_time.h"

namespace {

constexpr uint32_t ChunkSize = 65536;
constexpr uint32_t LocalSize = 30;
// This value in a 32-bit field is itself the Zip64 marker, so sizes and offsets are tested with
// >=: exactly 4,294,967,295 already needs the wide form.
constexpr uint64_t Max32 = 0xFFFFFFFFu;
constexpr uint16_t VersionMadeBy = 20;  // 2.0, host byte 0 (MS-DOS): attributes are honoured
constexpr uint16_t VersionDeflate = 20;
constexpr uint16_t VersionZip64 = 45;
constexpr uint16_t FlagUtf8 = 1u << 11;

// Higher bits are dropped silently, so lengths must be limited before they get here; begin_member
// does that for names and zip_finish for the comment.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void put64(std::vector<uint8_t>& b, uint64_t v) {
  put32(b, static_cast<uint32_t>(v));
  put32(b, static_cast<uint32_t>(v >> 32));
}
void set32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
void set64(uint8_t* p, uint64_t v) {
  set32(p, static_cast<uint32_t>(v));
  set32(p + 4, static_cast<uint32_t>(v >> 32));
}

bool plain_ascii(const std::string& s) {
  // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and pass
  // the test.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Returns false so that callers can report and leave in one statement. A later failure does not
// replace the first message.
bool fail(ZipWriter* w, const std::string& what) {
  if (w->error.empty()) w->error = what;
  return false;
}

// What both headers of a member are built from. begin_member fills in the name, flags, time,
// attributes and offset, the caller chooses the method, and the data writers set the CRC and
// sizes.
struct MemberRecord {
  std::string name;
  uint16_t flags;
  uint16_t method;
  uint32_t dos_time;
  uint32_t crc;
  uint64_t compressed;
  uint64_t uncompressed;
  uint32_t attributes;
  uint64_t offset;
};

// Info-ZIP's Unicode path field for names that are not plain ASCII: some unzip builds read the
// name of an MS-DOS member in the OEM code page whatever bit 11 says, but take this field.
void put_unicode_path(std::vector<uint8_t>& b, const MemberRecord& m) {
  if (!(m.flags & FlagUtf8)) return;
  const uint8_t* name = reinterpret_cast<const uint8_t*>(m.name.data());
  put16(b, 0x7075);
  // The 5 counts the version byte and the CRC in front of the name.
  put16(b, static_cast<uint32_t>(5 + m.name.size()));
  b.push_back(1);
  // The CRC covers the name as stored in the header, which lets a reader notice that the field no
  // longer belongs to that name.
  put32(b, ~crc32_update(0xFFFFFFFFu, name, static_cast<uint32_t>(m.name.size())));
  b.insert(b.end(), m.name.begin(), m.name.end());
}

// The local header; with `zip64` its sizes live in a Zip64 field (rewritten by patch_local).
std::vector<uint8_t> local_header(const MemberRecord& m, bool zip64) {
  std::vector<uint8_t> b;
  put32(b, 0x04034B50);
  put16(b, zip64 ? VersionZip64 : VersionDeflate);
  put16(b, m.flags);
  put16(b, m.method);
  put32(b, m.dos_time);
  put32(b, m.crc);
  put32(b, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(m.compressed));
  put32(b, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(m.uncompressed));
  std::vector<uint8_t> extra;
  // The local field carries both sizes even if only one is large, uncompressed first, the reverse
  // of their order in the fixed part.
  if (zip64) {
    put16(extra, 0x0001);
    put16(extra, 16);
    put64(extra, m.uncompressed);
    put64(extra, m.compressed);
  }
  put_unicode_path(extra, m);
  put16(b, static_cast<uint32_t>(m.name.size()));
  put16(b, static_cast<uint32_t>(extra.size()));
  b.insert(b.end(), m.name.begin(), m.name.end());
  b.insert(b.end(), extra.begin(), extra.end());
  return b;
}

// Appends the member's central header to w->central; nothing reaches the output yet. Called only
// after the member's data is written, since the CRC, sizes and method must be final.
void add_central(ZipWriter* w, const MemberRecord& m) {
  bool big_u = m.uncompressed >= Max32;
  bool big_c = m.compressed >= Max32;
  bool big_o = m.offset >= Max32;
  std::vector<uint8_t> extra;
  if (big_u || big_c || big_o) {
    put16(extra, 0x0001);
    // Only values that do not fit are stored, in the order parse_zip64 takes them: a large
    // compressed size and a large offset make 16 bytes.
    put16(extra, 8 * (big_u + big_c + big_o));
    if (big_u) put64(extra, m.uncompressed);
    if (big_c) put64(extra, m.compressed);
    if (big_o) put64(extra, m.offset);
  }
  put_unicode_path(extra, m);
  std::vector<uint8_t>& b = w->central;
  put32(b, 0x02014B50);
  put16(b, VersionMadeBy);
  put16(b, extra.empty() ? VersionDeflate : VersionZip64);
  put16(b, m.flags);
  put16(b, m.method);
  put32(b, m.dos_time);
  put32(b, m.crc);
  put32(b, big_c ? 0xFFFFFFFFu : static_cast<uint32_t>(m.compressed));
  put32(b, big_u ? 0xFFFFFFFFu : static_cast<uint32_t>(m.uncompressed));
  put16(b, static_cast<uint32_t>(m.name.size()));
  put16(b, static_cast<uint32_t>(extra.size()));
  put16(b, 0);  // comment
  put16(b, 0);  // disk
  put16(b, 0);  // internal attributes
  put32(b, m.attributes);
  put32(b, big_o ? 0xFFFFFFFFu : static_cast<uint32_t>(m.offset));
  b.insert(b.end(), m.name.begin(), m.name.end());
  b.insert(b.end(), extra.begin(), extra.end());
  ++w->count;
}

bool begin_member(ZipWriter* w, MemberRecord* m, const std::string& name, uint32_t dos_time, uint32_t attributes) {
  // The 64 bytes of room are for the extra block, which repeats the name: 65,471 + 9 for the
  // Unicode path field + 28 for a full Zip64 field = 65,508, still within 16 bits.
  if (name.empty() || name.size() > 0xFFFF - 64) return fail(w, "a member name is empty or too long: " + name);
  m->name = name;
  m->flags = plain_ascii(name) ? 0 : FlagUtf8;
  m->dos_time = dos_time;
  m->attributes = attributes;
  m->crc = 0;
  m->compressed = 0;
  m->uncompressed = 0;
  // The member's offset is the current output position, so this must run before its local header
  // is written.
  if (!w->out->position(&m->offset)) return fail(w, "the output cannot be written");
  return true;
}

// Deflate (or store) `input` from its start into the output at the current position. Returns
// false on a read or write failure; sets the sizes and CRC in `m`.
bool write_data(ZipWriter* w, ToolFile* input, MemberRecord* m, bool compress) {
  std::vector<uint8_t> in(ChunkSize);
  std::vector<uint8_t> out(ChunkSize);
  // The running CRC starts as all ones and is inverted once at the end, so it can be carried from
  // chunk to chunk.
  uint32_t crc = 0xFFFFFFFFu;
  uint64_t read_total = 0;
  uint64_t written = 0;
  z_stream z;
  memset(&z, 0, sizeof z);
  // Negative window bits make zlib write raw Deflate without its own header and checksum, as ZIP
  // members need it.
  if (compress && deflateInit2(&z, w->level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return fail(w, "the compressor cannot start (out of memory)");
  bool ok = input->seek(0);
  bool done = false;
  while (ok && !done) {
    int64_t n = input->read(in.data(), ChunkSize);
    if (n < 0) {
      ok = fail(w, "a file cannot be read: " + m->name);
      break;
    }
    crc = crc32_update(crc, in.data(), static_cast<uint32_t>(n));
    read_total += static_cast<uint64_t>(n);
    if (w->on_bytes) w->on_bytes(read_total);
    // A read that does not fill the buffer is taken as the end of the file. For 131,072 bytes the
    // third read returns 0, and that empty round finishes the stream.
    bool last = n < static_cast<int64_t>(ChunkSize);
    if (!compress) {
      ok = w->out->write(in.data(), static_cast<uint32_t>(n)) || fail(w, "the output cannot be written");
      written += static_cast<uint64_t>(n);
      done = last;
      continue;
    }
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    int r;
    // A full output buffer may mean that more is pending, so deflate runs again until it leaves
    // room. On the last chunk it also repeats until the stream has its end.
    do {
      z.next_out = out.data();
      z.avail_out = ChunkSize;
      r = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (r == Z_STREAM_ERROR) {
        ok = fail(w, "the compressor failed");
        break;
      }
      uint32_t produced = ChunkSize - z.avail_out;
      if (produced && !w->out->write(out.data(), produced)) {
        ok = fail(w, "the output cannot be written");
        break;
      }
      written += produced;
    } while (z.avail_out == 0 || (last && r != Z_STREAM_END));
    done = last;
  }
  // Errors in the loop break out instead of returning, so that the compressor's memory is released
  // here.
  if (compress) deflateEnd(&z);
  m->crc = ~crc;
  m->uncompressed = read_total;
  m->compressed = written;
  return ok;
}

#ifdef SFX_TOOL_LIBDEFLATE
// Members up to this size are compressed by libdeflate in one piece in memory (it makes output
// about 4 % smaller than zlib at the same speed); larger ones stream through zlib.
constexpr uint64_t WholeMemberLimit = 256u * 1024 * 1024;

// libdeflate's levels go to 12: the tool's 9, "as small as it gets", is its 12.
int libdeflate_level(int level) { return level == 9 ? 12 : level; }

// Compresses `input` (of `size` bytes) whole. False with nothing written when the file does not
// read back at its size (the caller then streams it); a read or write failure sets the error.
bool write_whole(ZipWriter* w, ToolFile* input, uint64_t size, MemberRecord* m, bool* done) {
  *done = false;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  // The caller admits at most 256 MB, so the size fits the 32-bit read count. A short read leaves
  // `done` false and the output untouched.
  if (!input->seek(0) || input->read(data.data(), static_cast<uint32_t>(size)) != static_cast<int64_t>(size))
    return true;
  uint8_t probe;
  if (input->read(&probe, 1) != 0) return true;  // it grew meanwhile
  libdeflate_compressor* c = libdeflate_alloc_compressor(libdeflate_level(w->level));
  if (!c) return fail(w, "the compressor cannot start (out of memory)");
  // A buffer of the library's worst-case bound leaves room for data that does not shrink.
  std::vector<uint8_t> packed(libdeflate_deflate_compress_bound(c, data.size()));
  size_t n = libdeflate_deflate_compress(c, data.data(), data.size(), packed.data(), packed.size());
  libdeflate_free_compressor(c);
  m->crc = ~crc32_update(0xFFFFFFFFu, data.data(), static_cast<uint32_t>(size));
  m->uncompressed = size;
  // Equal length counts as no gain: 1,000 bytes packed to 1,000 are stored, packed to 999 they
  // stay deflated. The method may thus differ from the one in the header already written, which
  // zip_add_file rewrites afterwards.
  bool stored = n == 0 || n >= size;
  m->method = stored ? 0 : 8;
  m->compressed = stored ? size : n;
  // Both operands are vectors of the same type, so this binds to one of them without copying it.
  const std::vector<uint8_t>& out = stored ? data : packed;
  for (uint64_t at = 0; at < m->compressed; at += ChunkSize) {
    uint32_t piece = m->compressed - at < ChunkSize ? static_cast<uint32_t>(m->compressed - at) : ChunkSize;
    if (!w->out->write(out.data() + at, piece)) return fail(w, "the output cannot be written");
    if (w->on_bytes) w->on_bytes(at + piece);
  }
  *done = true;
  return true;
}
#endif

// Overwrites bytes already written, then returns to the old position so that the next member
// continues at the end. The new bytes must be as long as the ones they replace.
bool write_at(ZipWriter* w, uint64_t position, const std::vector<uint8_t>& bytes) {
  uint64_t back;
  if (!w->out->position(&back) || !w->out->seek(position) ||
      !w->out->write(bytes.data(), static_cast<uint32_t>(bytes.size())) || !w->out->seek(back))
    return fail(w, "the output cannot be written");
  return true;
}

}  // namespace

void zip_writer_init(ZipWriter* w, ToolFile* out, int level) {
  w->out = out;
  w->level = level;
  w->central.clear();
  w->count = 0;
  w->error.clear();
  // The callback is cleared here, so it has to be set after this call.
  w->on_bytes = nullptr;
}

// The name is stored as given, so the caller supplies the final "/". With no data the CRC and
// sizes stay 0, and the first header is already final.
bool zip_add_folder(ZipWriter* w, const std::string& name_utf8, uint32_t dos_time, uint32_t attributes) {
  MemberRecord m;
  if (!begin_member(w, &m, name_utf8, dos_time, attributes | 0x10)) return false;
  m.method = 0;
  std::vector<uint8_t> header = local_header(m, false);
  if (!w->out->write(header.data(), static_cast<uint32_t>(header.size())))
    return fail(w, "the output cannot be written");
  add_central(w, m);
  return true;
}

bool zip_add_file(ZipWriter* w, const std::string& name_utf8, uint32_t dos_time, uint32_t attributes,
                  ToolFile* input) {
  MemberRecord m;
  // The folder bit is removed so that a file cannot be extracted as a folder.
  if (!begin_member(w, &m, name_utf8, dos_time, attributes & ~0x10u)) return false;
  uint64_t size;
  if (!input->size(&size)) return fail(w, "a file cannot be read: " + name_utf8);
  // Deflate never grows a member here (it is stored instead), so the input size decides.
  bool zip64 = size >= Max32;
  // An empty file is stored, since even an empty Deflate stream takes some bytes.
  m.method = w->level > 0 && size > 0 ? 8 : 0;
  std::vector<uint8_t> header = local_header(m, zip64);
  if (!w->out->write(header.data(), static_cast<uint32_t>(header.size())))
    return fail(w, "the output cannot be written");
  uint64_t data_start = m.offset + header.size();
  bool whole = false;
#ifdef SFX_TOOL_LIBDEFLATE
  // False here means a real failure; a file whose size changed comes back as true with `whole`
  // still false and is streamed below.
  if (m.method == 8 && size <= WholeMemberLimit && !write_whole(w, input, size, &m, &whole)) return false;
#endif
  if (!whole && !write_data(w, input, &m, m.method == 8)) return false;
  if (!whole && m.method == 8 && m.compressed >= m.uncompressed) {
    // Incompressible: store it instead, over the deflated bytes.
    m.method = 0;
    // The second pass restarts at the data's first byte and sets the CRC and sizes anew. The
    // stored form is never longer here unless the file grew, so the cut removes leftovers: 70,000
    // bytes over 70,030 deflated ones leave 30 to drop.
    if (!w->out->seek(data_start) || !write_data(w, input, &m, false) || !w->out->truncate_here())
      return fail(w, "the output cannot be written");
  }
  // The header was laid out without a Zip64 field, and there is no room to insert one in front of
  // the data.
  if (!zip64 && m.uncompressed >= Max32) return fail(w, "a file grew while it was read: " + name_utf8);
  // The header's length depends only on the name, its flag and `zip64`, none of which changed, so
  // the rewrite ends exactly where the data begins.
  if (!write_at(w, m.offset, local_header(m, zip64))) return false;
  add_central(w, m);
  return true;
}

bool zip_add_archive(ZipWriter* w, ToolFile* source_file, const ZipDirectory& source) {
  if (source.members.empty()) return true;
  // Directory order need not be file order, so the lowest local header is searched for. Starting
  // from the directory's position keeps the length below from going negative.
  uint64_t first = source.directory_position;
  for (const ZipMember& m : source.members)
    if (m.local_position < first) first = m.local_position;
  uint64_t here;
  if (!w->out->position(&here)) return fail(w, "the output cannot be written");
  // Every member moves by the same distance, so the bytes between them stay as they were.
  std::vector<uint8_t> buffer(ChunkSize);
  uint64_t left = source.directory_position - first;
  if (!source_file->seek(first)) return fail(w, "the archive cannot be read");
  uint64_t copied = 0;
  while (left) {
    uint32_t n = left < ChunkSize ? static_cast<uint32_t>(left) : ChunkSize;
    if (source_file->read(buffer.data(), n) != n) return fail(w, "the archive cannot be read");
    if (!w->out->write(buffer.data(), n)) return fail(w, "the output cannot be written");
    left -= n;
    copied += n;
    if (w->on_bytes) w->on_bytes(copied);
  }
  for (const ZipMember& m : source.members) {
    // A member at 5,000 in a range that begins at 4,000, copied to 9,000, ends up at 10,000.
    uint64_t offset = m.local_position - first + here;
    std::vector<uint8_t> record = m.central;
    // A wide offset stays wide even if its new value is small, so the record keeps its length. A
    // 32-bit one cannot be widened without rebuilding the header, so an offset that no longer fits
    // is refused.
    if (m.offset_is_64) {
      set64(&record[m.offset_field], offset);
    } else if (offset >= Max32) {
      return fail(w, "the archive's members would lie beyond 4 GB in the installer; build from its folder instead");
    } else {
      set32(&record[m.offset_field], static_cast<uint32_t>(offset));
    }
    w->central.insert(w->central.end(), record.begin(), record.end());
    ++w->count;
  }
  return true;
}

bool zip_finish(ZipWriter* w, const std::string& comment) {
  if (comment.size() > 0xFFFF) return fail(w, "the archive comment is longer than 65,535 bytes");
  uint64_t start;
  if (!w->out->position(&start)) return fail(w, "the output cannot be written");
  std::vector<uint8_t> tail = w->central;
  uint64_t size = w->central.size();
  // 65,535 members already count as too many, because 0xFFFF in the end record is the marker.
  bool zip64 = w->count >= 0xFFFF || start >= Max32 || size >= Max32;
  if (zip64) {
    // The Zip64 end record follows the directory directly: a directory of 500 bytes at 1,000 puts
    // it at 1,500, which the locator states.
    uint64_t record_at = start + size;
    put32(tail, 0x06064B50);
    // The record's size leaves out its signature and this field itself: 56 - 12 = 44.
    put64(tail, 44);
    put16(tail, VersionZip64);
    put16(tail, VersionZip64);
    put32(tail, 0);
    put32(tail, 0);
    put64(tail, w->count);
    put64(tail, w->count);
    put64(tail, size);
    put64(tail, start);
    put32(tail, 0x07064B50);  // locator
    put32(tail, 0);
    put64(tail, record_at);
    put32(tail, 1);
  }
  put32(tail, 0x06054B50);
  put16(tail, 0);
  put16(tail, 0);
  // The count appears twice, for this disk and for the whole archive. With Zip64 all counts, the
  // size and the offset become markers, even those that would fit.
  put16(tail, zip64 ? 0xFFFF : static_cast<uint32_t>(w->count));
  put16(tail, zip64 ? 0xFFFF : static_cast<uint32_t>(w->count));
  put32(tail, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
  put32(tail, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(start));
  put16(tail, static_cast<uint32_t>(comment.size()));
  tail.insert(tail.end(), comment.begin(), comment.end());
  // Writing in pieces keeps each length within the 32-bit count of write, however large the
  // directory is.
  for (size_t at = 0; at < tail.size(); at += ChunkSize) {
    size_t n = tail.size() - at < ChunkSize ? tail.size() - at : ChunkSize;
    if (!w->out->write(tail.data() + at, static_cast<uint32_t>(n))) return fail(w, "the output cannot be written");
  }
  return true;
}

uint32_t dos_time_of(uint64_t utc_file_time) {
  CalendarTime t;
  // A time that cannot be converted is treated like one before 1980. Month and day start at 1 in
  // this format, so an all-zero value would not be a date.
  if (!t.from_file_time(utc_file_time) || t.year < 1980) return (0u << 25) | (1u << 21) | (1u << 16);
  // The year is kept in 7 bits from 1980, and 1980 + 127 = 2107; seconds are halved, so 29 stands
  // for 58.
  if (t.year > 2107) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  return t.to_dos();
}
