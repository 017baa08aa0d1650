// sfxtool l ARCHIVE: the members of an installer or an archive, one a line, as the engine sees
// them: size, compressed size, method ("*" after it: encrypted), modification time (MS-DOS local
// time), the attributes the engine gives the extracted file, and the name as stored.
#include <stdio.h>

#include "platform/exit_status.h"
#include "commands.h"
#include "console.h"
#include "tool_file.h"
#include "zip_directory.h"

namespace {

// Lets the ZIP directory reader work on a ToolFile: the context is the open file, which must
// outlive the ByteSource that points to it.
bool file_read_at(void* context, uint64_t position, void* buffer, uint32_t count) {
  return static_cast<ToolFile*>(context)->read_at(position, buffer, count);
}

// The numbers are the method codes of the ZIP format. Null for any other code makes the listing
// show the number itself, for example "#97".
const char* method_name(uint16_t method) {
  switch (method) {
    case 0: return "Stored";
    case 1: return "Shrunk";
    case 6: return "Imploded";
    case 8: return "Deflate";
    case 9: return "Deflate64";
    case 12: return "BZip2";
    case 14: return "LZMA";
    case 93: return "Zstd";
    case 95: return "XZ";
    case 99: return "AES";
    default: return nullptr;
  }
}

// Needs room for six characters, five columns and the terminator. The value 0x21 gives ".R..A".
void attribute_letters(uint32_t a, char* out) {
  out[0] = (a & 0x10) ? 'D' : '.';
  out[1] = (a & 0x01) ? 'R' : '.';
  out[2] = (a & 0x02) ? 'H' : '.';
  out[3] = (a & 0x04) ? 'S' : '.';
  out[4] = (a & 0x20) ? 'A' : '.';
  out[5] = 0;
}

}  // namespace

int list_command(int argc, char** argv) {
  if (argc != 1 || argv[0][0] == '-') return usage();
  ToolFile file;
  uint64_t size;
  if (!file.open_read(wide_path(argv[0])) || !file.size(&size)) {
    fprintf(stderr, "Cannot open %s\n", argv[0]);
    return OpenFailure;
  }
  ByteSource source = {&file, content_length(&file, size), file_read_at};
  ZipDirectory directory;
  std::string error;
  if (!read_zip_directory(source, &directory, &error)) {
    fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return Corrupt;
  }
  printf("%12s %12s %-10s %-19s %-5s  %s\n", "Size", "Compressed", "Method", "Modified", "Attr", "Name");
  uint64_t total = 0;
  uint64_t packed = 0;
  for (const ZipMember& m : directory.members) {
    char method[16];
    const char* name = method_name(m.method);
    if (name) {
      // Bit 0 of the member's flags marks encryption. The longest result, "Deflate64*", fits the
      // buffer and its column.
      snprintf(method, sizeof method, "%s%s", name, (m.flags & 1) ? "*" : "");
    } else {
      snprintf(method, sizeof method, "#%u%s", m.method, (m.flags & 1) ? "*" : "");
    }
    uint32_t t = m.dos_time;
    char when[24];
    // The upper half is the date and the lower half the time. 0x5821700F gives year 44 + 1980,
    // month 1, day 1, hour 14, minute 0 and 15 * 2 seconds: 2024-01-01 14:00:30. Seconds are
    // stored in steps of two, so odd ones cannot appear.
    snprintf(when, sizeof when, "%04u-%02u-%02u %02u:%02u:%02u", (t >> 25) + 1980, (t >> 21) & 15, (t >> 16) & 31,
             (t >> 11) & 31, (t >> 5) & 63, (t & 31) * 2);
    char attributes[6];
    attribute_letters(member_attributes(m), attributes);
    printf("%12llu %12llu %-10s %-19s %-5s  %s\n", static_cast<unsigned long long>(m.uncompressed_size),
           static_cast<unsigned long long>(m.compressed_size), method, when, attributes, m.name.c_str());
    // The totals are 64-bit sums of the sizes the directory states; no member is unpacked for the
    // listing.
    total += m.uncompressed_size;
    packed += m.compressed_size;
  }
  printf("%12llu %12llu %u members\n", static_cast<unsigned long long>(total), static_cast<unsigned long long>(packed),
         static_cast<unsigned>(directory.members.size()));
  return Clean;
}
