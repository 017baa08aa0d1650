/*
 * Finds a ZIP archive's central directory from the end of a byte source and turns its headers into
 * members with file positions. read_zip_directory loads the tail of the source, takes the last end
 * record in it, lets a Zip64 end record replace the fields that hold markers, and derives from the
 * directory's place how far the stored offsets are shifted. It then walks the headers in order,
 * while parse_zip64 supplies values too wide for their 32-bit fields. Local headers and member
 * data are not looked at. member_attributes works later on a finished member alone.
 */
#include "zip_directory.h"

#include <string.h>

namespace {

constexpr uint32_t EndRecordSize = 22;
constexpr uint32_t Zip64EndSize = 56;
constexpr uint32_t CentralSize = 46;
// An end record with the longest comment takes 22 + 65,535 = 65,557 bytes, which leaves 443 bytes
// of the window in front of it; a 56-byte Zip64 end record and its 20-byte locator still fit
// there.
constexpr uint64_t EndSearchLimit = 66000;
// Larger directories are not taken (a sanity bound against damaged sizes, far above real ones).
constexpr uint64_t DirectoryLimit = 512u * 1024 * 1024;

uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The upper half is widened before the shift: as a promoted signed int, 0x8000 shifted by 16 would
// not fit.
uint32_t u32_at(const uint8_t* p) { return u16_at(p) | static_cast<uint32_t>(u16_at(p + 2)) << 16; }
uint64_t u64_at(const uint8_t* p) { return u32_at(p) | static_cast<uint64_t>(u32_at(p + 4)) << 32; }

bool is_signature(const uint8_t* p, uint8_t third, uint8_t fourth) {
  return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}

// The highest position in [from, to] where the signature starts, -1 when none.
int64_t search_back(const std::vector<uint8_t>& block, uint64_t block_start, uint64_t last, uint8_t third,
                    uint8_t fourth) {
  if (last < block_start) return -1;
  // The test sees i before the decrement, so index 0 is still tried and the unsigned counter ends
  // the loop instead of wrapping into it.
  for (uint64_t i = last - block_start + 1; i-- > 0;) {
    if (i + 4 <= block.size() && is_signature(&block[i], third, fourth)) return static_cast<int64_t>(block_start + i);
  }
  return -1;
}

// Values of a Zip64 field for the members of a central header whose 32-bit fields hold markers.
struct Zip64Values {
  bool usize_marked, csize_marked, offset_marked;
  uint64_t usize, csize, offset;
  int32_t offset_at;  // position of the offset value inside the extra block, -1 when absent
  bool complete;
};

// Steps over the extra fields to the first one with id 1 and reads only that. It holds just the
// values whose 32-bit fields are marked, in the order uncompressed size, compressed size, offset;
// with only the offset marked, the offset is its first 8 bytes. The caller sets the marks
// beforehand.
void parse_zip64(const uint8_t* extra, uint32_t length, Zip64Values* v) {
  // With nothing marked a member is complete without a Zip64 field; otherwise this stays false
  // until the field is found and long enough.
  v->complete = !v->usize_marked && !v->csize_marked && !v->offset_marked;
  uint32_t pos = 0;
  while (pos + 4 <= length) {
    uint16_t id = u16_at(extra + pos);
    uint16_t size = u16_at(extra + pos + 2);
    // The loop condition guarantees pos + 4 <= length, so this subtraction cannot wrap.
    if (size > length - pos - 4) break;
    if (id == 0x0001) {
      const uint8_t* data = extra + pos + 4;
      uint32_t at = 0;
      bool ok = true;
      auto take = [&](bool marked, uint64_t* value, int32_t* where) {
        if (!marked) return;
        if (at + 8 > size) {
          ok = false;
          return;
        }
        *value = u64_at(data + at);
        if (where) *where = static_cast<int32_t>(pos + 4 + at);
        at += 8;
      };
      take(v->usize_marked, &v->usize, nullptr);
      take(v->csize_marked, &v->csize, nullptr);
      take(v->offset_marked, &v->offset, &v->offset_at);
      v->complete = ok;
      return;
    }
    pos += 4 + size;
  }
}

}  // namespace

// `out` is reset first and filled along the way, so after a false return it may hold a comment, a
// prefix or some members; only a true return makes it usable.
bool read_zip_directory(const ByteSource& source, ZipDirectory* out, std::string* error) {
  *out = ZipDirectory();
  uint64_t size = source.size;
  if (size < EndRecordSize) {
    *error = "no ZIP archive in the file (it is shorter than an end record)";
    return false;
  }
  uint64_t window = size < EndSearchLimit ? size : EndSearchLimit;
  std::vector<uint8_t> block(static_cast<size_t>(window));
  uint64_t block_start = size - window;
  if (!source.read_at(source.context, block_start, block.data(), static_cast<uint32_t>(window))) {
    *error = "the file cannot be read";
    return false;
  }
  // Starting 22 bytes before the end keeps the fixed part of a match inside the block.
  int64_t end = search_back(block, block_start, size - EndRecordSize, 5, 6);
  if (end < 0) {
    *error = "no ZIP archive in the file (no end record in its last 66,000 bytes)";
    return false;
  }
  const uint8_t* record = &block[static_cast<size_t>(end - block_start)];
  uint32_t this_disk = u16_at(record + 4);
  uint32_t directory_disk = u16_at(record + 6);
  uint64_t entries = u16_at(record + 10);
  uint64_t directory_size = u32_at(record + 12);
  uint64_t directory_offset = u32_at(record + 16);
  uint32_t comment_length = u16_at(record + 20);
  uint64_t comment_room = size - static_cast<uint64_t>(end) - EndRecordSize;
  // A comment length that runs past the file is cut: 500 claimed with 300 bytes left gives 300.
  out->comment.assign(reinterpret_cast<const char*>(record + EndRecordSize),
                      comment_length < comment_room ? comment_length : static_cast<size_t>(comment_room));
  int64_t end_position = end;
  if (this_disk == 0xFFFF || directory_disk == 0xFFFF || entries == 0xFFFF || directory_size == 0xFFFFFFFFu ||
      directory_offset == 0xFFFFFFFFu) {
    // Ending the search 56 bytes before the end record keeps the fields read below, the last at
    // bytes 48 to 55, inside the block.
    int64_t z = end >= static_cast<int64_t>(Zip64EndSize)
                    ? search_back(block, block_start, static_cast<uint64_t>(end) - Zip64EndSize, 6, 6)
                    : -1;
    if (z < 0) {
      *error = "the Zip64 end record is missing";
      return false;
    }
    const uint8_t* r64 = &block[static_cast<size_t>(z - block_start)];
    if (this_disk == 0xFFFF) this_disk = u32_at(r64 + 16);
    if (directory_disk == 0xFFFF) directory_disk = u32_at(r64 + 20);
    if (entries == 0xFFFF) entries = u64_at(r64 + 32);
    if (directory_size == 0xFFFFFFFFu) directory_size = u64_at(r64 + 40);
    if (directory_offset == 0xFFFFFFFFu) directory_offset = u64_at(r64 + 48);
    end_position = z;
  }
  if (this_disk != 0 || directory_disk != 0) {
    *error = "split archives (.z01, .z02, ...) cannot be taken over; build from their folder instead";
    return false;
  }
  // These limits also keep the sum below from wrapping and let the directory size fit the 32-bit
  // read count.
  if (directory_size > DirectoryLimit || directory_offset > size || directory_size > size) {
    *error = "the archive's directory is damaged (its size or offset lies outside the file)";
    return false;
  }
  // The directory ends where the end record (or the Zip64 one) begins. With 1,000 bytes in front
  // of the ZIP, a 100-byte directory stored at 500 and the end record at 1,600, the prefix is
  // 1,600 - 600 = 1,000; an offset counted from the file's start, 1,500, gives 0.
  int64_t prefix = end_position - static_cast<int64_t>(directory_offset + directory_size);
  if (prefix < 0) {
    *error = "the archive's directory is damaged (it would begin before the file)";
    return false;
  }
  out->prefix = prefix;
  out->directory_position = directory_offset + static_cast<uint64_t>(prefix);
  out->directory_size = directory_size;
  std::vector<uint8_t> directory(static_cast<size_t>(directory_size));
  if (directory_size && !source.read_at(source.context, out->directory_position, directory.data(),
                                        static_cast<uint32_t>(directory_size))) {
    *error = "the archive's directory cannot be read";
    return false;
  }
  size_t pos = 0;
  while (pos + 4 <= directory.size() && is_signature(&directory[pos], 1, 2)) {
    if (pos + CentralSize > directory.size()) break;
    const uint8_t* h = &directory[pos];
    uint32_t name_length = u16_at(h + 28);
    uint32_t extra_length = u16_at(h + 30);
    uint32_t comment = u16_at(h + 32);
    size_t total = CentralSize + name_length + extra_length + comment;
    if (pos + total > directory.size()) {
      *error = "the archive's directory is damaged (a header runs past its end)";
      return false;
    }
    ZipMember m;
    m.made_by_version = h[4];
    m.made_by_host = h[5];
    m.flags = u16_at(h + 8);
    m.method = u16_at(h + 10);
    m.dos_time = static_cast<uint32_t>(u16_at(h + 14)) << 16 | u16_at(h + 12);
    m.crc = u32_at(h + 16);
    m.compressed_size = u32_at(h + 20);
    m.uncompressed_size = u32_at(h + 24);
    m.external_attributes = u32_at(h + 38);
    uint64_t offset = u32_at(h + 42);
    m.name.assign(reinterpret_cast<const char*>(h + CentralSize), name_length);
    Zip64Values z = {};
    z.usize_marked = m.uncompressed_size == 0xFFFFFFFFu;
    z.csize_marked = m.compressed_size == 0xFFFFFFFFu;
    z.offset_marked = offset == 0xFFFFFFFFu;
    z.offset_at = -1;
    parse_zip64(h + CentralSize + name_length, extra_length, &z);
    if (!z.complete) {
      *error = "the archive's directory is damaged (a Zip64 field is missing)";
      return false;
    }
    if (z.usize_marked) m.uncompressed_size = z.usize;
    if (z.csize_marked) m.compressed_size = z.csize;
    m.offset_is_64 = z.offset_marked;
    // offset_at counts from the extra block, offset_field from the header: a 10-byte name and a
    // leading Zip64 field with just the offset give 46 + 10 + 4 = 60.
    m.offset_field = z.offset_marked ? CentralSize + name_length + static_cast<uint32_t>(z.offset_at) : 42;
    if (z.offset_marked) offset = z.offset;
    // Testing the offset alone first keeps the sum from wrapping. No member may start behind the
    // directory, which zip_add_archive relies on when it subtracts positions.
    if (offset > size || offset + static_cast<uint64_t>(prefix) > out->directory_position) {
      *error = "the archive's directory is damaged (a member lies outside the archive)";
      return false;
    }
    m.local_position = offset + static_cast<uint64_t>(prefix);
    m.central.assign(h, h + total);
    out->members.push_back(m);
    pos += total;
  }
  // Ten counted and eight read is an error only when bytes remain after the eighth header; more
  // headers than counted are accepted.
  if (out->members.size() != entries && entries != 0xFFFF) {
    // Counts that disagree are what a damaged or hand-edited archive has; the headers decide.
    if (out->members.size() < entries && pos != directory.size()) {
      *error = "the archive's directory is damaged (fewer headers than the end record counts)";
      return false;
    }
  }
  return true;
}

uint32_t member_attributes(const ZipMember& m) {
  // Hosts above 18 become 18, which is none of the four below, so their result depends on the
  // name.
  uint32_t host = m.made_by_host > 18 ? 18 : m.made_by_host;
  if (host == 0 || host == 6 || host == 11 || host == 14) return m.external_attributes & 0xFF;
  if (!m.name.empty() && (m.name.back() == '/' || m.name.back() == '\\')) return 0;
  return 0x20;
}
