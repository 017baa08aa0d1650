/*
 * Finds the string table and dialog texts in a PE file held in memory, and the place where its
 * sections end. Image::parse must succeed first, as it fills the section list and the resource
 * address that the later steps use. From there ResourceWalk goes down the resource tree by type,
 * name and language, and offset_of turns the address of each data entry into a file offset. Dialog
 * templates and string blocks are then decoded into ModuleTexts. Format fields are read through
 * Bytes, so a bad offset yields zeros.
 */
#include "pe_resources.h"

#include <string.h>

#include <algorithm>

namespace {

// Little-endian readers that answer 0 outside the data: a cut or lying file reads as zeros and
// fails the structure checks below instead of reading past the buffer.
struct Bytes {
  // The buffer is borrowed, so the caller's data must stay in place as long as an Image or a walk
  // over it is in use.
  const uint8_t* data;
  size_t size;
  uint32_t u16(uint64_t at) const { return at + 2 <= size ? data[at] | (data[at + 1] << 8) : 0; }
  uint32_t u32(uint64_t at) const {
    // The top byte is widened before the shift, because a value of 0x80 or more would otherwise
    // move into the sign bit of an int.
    return at + 4 <= size ? data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (uint32_t{data[at + 3]} << 24) : 0;
  }
};

struct Section {
  uint32_t virtual_address, virtual_size, raw_offset, raw_size;
};

struct Image {
  Bytes b;
  std::vector<Section> sections;
  // Stays 0 when the file has no resource entry, which read_module_texts reports as a module
  // without resources.
  uint32_t resource_rva;
  bool parse(std::string* error) {
    if (b.size < 64 || b.data[0] != 'M' || b.data[1] != 'Z') return fail(error, "not a Windows executable (no MZ header)");
    uint32_t pe = b.u32(0x3C);
    if (pe > b.size || b.u32(pe) != 0x00004550) return fail(error, "not a Windows executable (no PE header)");
    uint32_t count = b.u16(pe + 6);
    uint32_t optional_size = b.u16(pe + 20);
    uint64_t optional = pe + 24;
    uint32_t magic = b.u16(optional);
    // The data directories start 112 bytes into a 64-bit optional header (0x20B) and 96 bytes into
    // a 32-bit one (0x10B); their count is the four bytes just before them.
    uint64_t directories = optional + (magic == 0x20B ? 112 : 96);
    if (magic != 0x10B && magic != 0x20B) return fail(error, "unknown optional header");
    uint32_t directory_count = b.u32(directories - 4);
    // Entry 2 is the resource directory, and each entry takes 8 bytes. The count is checked first,
    // since a shorter list would have other data at this place.
    if (directory_count > 2) resource_rva = b.u32(directories + 2 * 8);
    // The section table follows the optional header at the size the file states, not at a fixed
    // distance.
    uint64_t table = optional + optional_size;
    for (uint32_t i = 0; i < count && i < 96; ++i) {
      uint64_t s = table + i * 40ull;
      if (s + 40 > b.size) return fail(error, "section table cut short");
      sections.push_back({b.u32(s + 12), b.u32(s + 8), b.u32(s + 20), b.u32(s + 16)});
    }
    return true;
  }
  static bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
  }
  // File offset of an address, or ~0 when no section's raw data holds it.
  uint64_t offset_of(uint32_t rva) const {
    for (const Section& s : sections) {
      // Raw data is padded to the file alignment, so the smaller of the two sizes counts, unless
      // the virtual size is 0. Raw 0x200 with virtual 0x150 gives 0x150.
      uint32_t extent = s.raw_size > s.virtual_size && s.virtual_size ? s.virtual_size : s.raw_size;
      // Comparing the distance from the section start avoids an overflow of start plus size. With
      // a section at 0x3000 and raw offset 0x1200, address 0x3010 is file offset 0x1210.
      if (rva >= s.virtual_address && rva - s.virtual_address < extent) return uint64_t{s.raw_offset} + (rva - s.virtual_address);
    }
    return ~uint64_t{0};
  }
};

std::string ansi_of(const std::u16string& w) {
  std::string out;
  // Units below 0x100 keep their value as a single byte; each of the others becomes one question
  // mark, so a surrogate pair gives two.
  for (char16_t c : w) out += c < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

struct ResourceWalk {
  // Held by reference: the Image must outlive the walk.
  const Image& image;
  uint64_t base;  // file offset of the resource directory root
  Bytes b() const { return image.b; }
  // Entries of the directory at `dir` (offset from the root): name-or-id and offset-or-flagged.
  struct Entry {
    uint32_t name;
    uint32_t target;
  };
  std::vector<Entry> entries(uint32_t dir) const {
    std::vector<Entry> out;
    uint64_t at = base + dir;
    // Named entries and numbered entries are counted apart but stored in one run after the 16-byte
    // header. The limit in the loop keeps a damaged count from growing the list.
    uint32_t n = b().u16(at + 12) + b().u16(at + 14);
    for (uint32_t i = 0; i < n && i < 4096; ++i) out.push_back({b().u32(at + 16 + i * 8), b().u32(at + 20 + i * 8)});
    return out;
  }
  std::string name_of(uint32_t name) const {
    // With the top bit set, the rest is the offset from the root of a counted UTF-16 name; without
    // it, the value is a plain id and is returned as digits.
    if (!(name & 0x80000000u)) return std::to_string(name);
    uint64_t at = base + (name & 0x7FFFFFFFu);
    uint32_t length = b().u16(at);
    std::u16string w;
    for (uint32_t i = 0; i < length; ++i) w += static_cast<char16_t>(b().u16(at + 2 + 2 * i));
    return ansi_of(w);
  }
  // The first language's data of a name entry: file offset and size, false when it is not there.
  bool data_of(uint32_t target, uint64_t* offset, uint32_t* size) const {
    uint32_t t = target;
    // The top bit of a target means another directory. Normally one step, through the language
    // level, reaches the data entry; the bound on the depth ends the search if directories point
    // back at each other.
    for (int depth = 0; depth < 2 && (t & 0x80000000u); ++depth) {
      std::vector<Entry> e = entries(t & 0x7FFFFFFFu);
      if (e.empty()) return false;
      t = e[0].target;
    }
    if (t & 0x80000000u) return false;
    // The entry itself is found by its offset from the root, but the data address inside it is
    // relative to the image and has to go through offset_of.
    uint64_t entry = base + t;
    *offset = image.offset_of(b().u32(entry));
    *size = b().u32(entry + 4);
    return *offset != ~uint64_t{0} && *offset + *size <= b().size;
  }
};

// A UTF-16 string of a template, terminated; `at` moves past it.
std::u16string template_string(const Bytes& b, uint64_t* at, uint64_t end) {
  std::u16string w;
  // The end of the resource also ends a string that lacks its terminator; what was read so far is
  // returned.
  while (*at + 2 <= end) {
    char16_t c = static_cast<char16_t>(b.u16(*at));
    *at += 2;
    if (!c) break;
    w += c;
  }
  return w;
}

// A name-or-ordinal field: 0 none, 0xFFFF then an ordinal, else a string.
std::u16string sz_or_ord(const Bytes& b, uint64_t* at, uint64_t end, uint32_t* ordinal) {
  uint32_t first = b.u16(*at);
  *ordinal = 0;
  if (first == 0) {
    *at += 2;
    return u"";
  }
  // The marker and the ordinal take two bytes each. The empty text together with a nonzero ordinal
  // tells the caller which form it was.
  if (first == 0xFFFF) {
    *ordinal = b.u16(*at + 2);
    *at += 4;
    return u"";
  }
  return template_string(b, at, end);
}

std::string class_of(uint32_t ordinal, const std::u16string& name) {
  switch (ordinal) {
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    case 0x83: return "LISTBOX";
    case 0x84: return "SCROLLBAR";
    case 0x85: return "COMBOBOX";
    // An ordinal outside the list is shown as its number; ordinal 0 means the class was given as a
    // string.
    default: return ordinal ? std::to_string(ordinal) : ansi_of(name);
  }
}

void read_dialog(const Bytes& b, uint64_t at, uint32_t size, const std::string& name, ModuleTexts* texts) {
  uint64_t end = at + size;
  // An extended template starts with version 1 and the mark 0xFFFF. Its header is 26 bytes,
  // against 18 in the older form, and the style and the item count sit at other offsets.
  bool extended = b.u16(at) == 1 && b.u16(at + 2) == 0xFFFF;
  uint32_t style = extended ? b.u32(at + 12) : b.u32(at);
  uint32_t count = extended ? b.u16(at + 16) : b.u16(at + 8);
  uint64_t p = at + (extended ? 26 : 18);
  uint32_t ordinal;
  sz_or_ord(b, &p, end, &ordinal);  // menu
  sz_or_ord(b, &p, end, &ordinal);  // class
  std::u16string caption = template_string(b, &p, end);
  if (!caption.empty()) texts->dialogs.push_back({name, true, 0, "caption", ansi_of(caption)});
  if (style & 0x40) {  // DS_SETFONT: point size (and weight, italic, charset) and face name
    p += extended ? 6 : 2;
    template_string(b, &p, end);
  }
  for (uint32_t i = 0; i < count && i < 512 && p < end; ++i) {
    // The padding is counted from the start of the template, not of the file: an item that would
    // begin at byte 45 begins at 48.
    p = (p - at + 3) / 4 * 4 + at;  // items start on 32-bit boundaries
    int32_t id;
    if (extended) {
      id = static_cast<int32_t>(b.u32(p + 20));
      p += 24;
    } else {
      // The older form has a 16-bit id. The sign is kept so that 0xFFFF becomes -1, the same value
      // as in an extended template.
      id = static_cast<int16_t>(b.u16(p + 16));
      p += 18;
    }
    uint32_t class_ordinal, text_ordinal;
    std::u16string class_name = sz_or_ord(b, &p, end, &class_ordinal);
    std::u16string text = sz_or_ord(b, &p, end, &text_ordinal);
    uint32_t extra = b.u16(p);
    // Creation data follows each item, led by its length. It has to be stepped over, or the next
    // item would be read from the wrong place.
    p += 2 + extra;
    if (!text.empty() && !text_ordinal) texts->dialogs.push_back({name, false, id, class_of(class_ordinal, class_name), ansi_of(text)});
  }
}

}  // namespace

// Sections without raw data take no room in the file and are passed over. The sum is made in 64
// bits, so a large offset plus size does not wrap round.
uint64_t pe_image_end(const uint8_t* data, size_t size) {
  Image image{{data, size}, {}, 0};
  if (!image.parse(nullptr)) return 0;
  uint64_t end = 0;
  for (const Section& s : image.sections)
    if (s.raw_size && uint64_t{s.raw_offset} + s.raw_size > end) end = uint64_t{s.raw_offset} + s.raw_size;
  return end;
}

// Texts are added to what the structure already holds, so the caller passes an empty one. A
// resource whose data cannot be found is left out without failing the rest.
bool read_module_texts(const uint8_t* data, size_t size, ModuleTexts* texts, std::string* error) {
  Image image{{data, size}, {}, 0};
  if (!image.parse(error)) return false;
  uint64_t root = image.offset_of(image.resource_rva);
  if (!image.resource_rva || root == ~uint64_t{0}) {
    *error = "the module has no resources";
    return false;
  }
  ResourceWalk walk{image, root};
  for (const ResourceWalk::Entry& type : walk.entries(0)) {
    if (!(type.target & 0x80000000u)) continue;
    uint32_t kind = type.name;
    if (kind != 5 && kind != 6) continue;  // RT_DIALOG, RT_STRING
    for (const ResourceWalk::Entry& named : walk.entries(type.target & 0x7FFFFFFFu)) {
      uint64_t offset;
      uint32_t length;
      if (!walk.data_of(named.target, &offset, &length)) continue;
      if (kind == 5) {
        std::string name = walk.name_of(named.name);
        texts->dialog_names.push_back(name);
        read_dialog(image.b, offset, length, name, texts);
        continue;
      }
      // A string block N holds the ids (N - 1) * 16 to N * 16 - 1, each a counted UTF-16 text.
      uint32_t block = named.name & 0xFFFF;
      uint64_t p = offset;
      // Block 7, slot 3 is id (7 - 1) * 16 + 3 = 99. An empty slot still takes its two length
      // bytes, so the position moves on for it too. Block 0 would give ids below zero and is not
      // read.
      for (uint32_t i = 0; i < 16 && block > 0; ++i) {
        uint32_t n = image.b.u16(p);
        p += 2;
        std::u16string w;
        for (uint32_t k = 0; k < n && p + 2 <= offset + length; ++k, p += 2) w += static_cast<char16_t>(image.b.u16(p));
        if (!w.empty()) texts->strings.push_back({(block - 1) * 16 + i, ansi_of(w)});
      }
    }
  }
  // The blocks come in the order of the resource directory; the sort gives the ascending ids that
  // the header promises.
  std::sort(texts->strings.begin(), texts->strings.end(),
            [](const ModuleString& a, const ModuleString& b) { return a.id < b.id; });
  return true;
}
