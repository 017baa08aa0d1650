#include "ui/catalog.h"

#include "codec/crc32.h"
#include "platform/disk_file.h"
#include "platform/mem.h"
#include "platform/message_text.h"
#include "platform/pe_image.h"
#include "platform/str.h"

MessageCatalog message_catalog;

// The marker ("***messages**") and the own archive format's signature ("Kiv!" 0x1A 0x07, before
// which no block is searched) are kept masked: the module's data must not hold either pattern
// itself, or the scan of its own file would stop at (or take) the module's copy.
enum : uint8_t { PatternMask = 0xA5 };
static const uint8_t kMaskedMarker[] = {0x8F, 0x8F, 0x8F, 0xC8, 0xC0, 0xD6, 0xD6, 0xC4, 0xC2, 0xC0, 0xD6, 0x8F, 0x8F};
static const uint8_t kMaskedOwnSignature[] = {0xEE, 0xCC, 0xD3, 0x84, 0xBF, 0xA2};
enum : uint32_t { MarkerLength = sizeof kMaskedMarker };

static const char kFormFeed = 0x0C;

static bool pattern_at(const uint8_t* p, const uint8_t* masked, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (static_cast<uint8_t>(p[i] ^ PatternMask) != masked[i]) return false;
  return true;
}

void catalog_free() {
  mem_free(message_catalog.block);
  message_catalog.block = nullptr;
  message_catalog.block_size = 0;
  message_catalog.rtl = false;
}

uint32_t catalog_decode(char* text, uint32_t length) {
  uint32_t out = 0;
  for (uint32_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c == 0) break;
    if (c == '\r' || c == '\n') {
      c = kFormFeed;
    } else if (c == '\\' && i + 1 < length) {
      switch (text[i + 1]) {
        case '"': c = '"'; ++i; break;
        case '\\': c = '\\'; ++i; break;
        case 'n': c = '\n'; ++i; break;
        case 'r': c = '\r'; ++i; break;
        case 't': c = '\t'; ++i; break;
        default: break;  // a backslash before anything else stays
      }
    }
    text[out++] = c;
  }
  text[out] = 0;
  return out;
}

static void translate_message(char* text, uint32_t capacity) {
  catalog_lookup(text, text, capacity, Message, nullptr);
}

// Called once a block is in place: the direction value, and every string-table text from now on.
static void decide_direction() {
  message_translate = translate_message;
  char value[8];
  catalog_lookup("LTR", value, sizeof value, DialogText, "LTR");
  message_catalog.rtl = str_equal(value, "RTL") == 0;
}

bool catalog_set_block(const char* raw, uint32_t length) {
  catalog_free();
  if (length > CatalogBlockLimit) length = CatalogBlockLimit;
  char* block = static_cast<char*>(mem_alloc(CatalogBlockLimit + CatalogBlockSlack));
  if (!block) return false;
  mem_copy(block, raw, length);
  message_catalog.block = block;
  message_catalog.block_size = static_cast<int32_t>(catalog_decode(block, length));
  decide_direction();
  return true;
}

static bool read_image(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
  DiskFile* file = static_cast<DiskFile*>(context);
  if (!file->seek_raw(static_cast<int64_t>(offset), SeekOrigin::Begin)) return false;
  return file->read_raw(buffer, count) == static_cast<int32_t>(count);
}

// File offset of the marker, or -1. Only the signed part of a signed module is searched: bytes
// in or after its certificate table can be changed without breaking the signature.
static int64_t find_marker(DiskFile* file) {
  int64_t size = file->length();
  if (size < 0) return -1;
  uint64_t end = signed_content_length(read_image, file, static_cast<uint64_t>(size));
  uint8_t* buffer = static_cast<uint8_t*>(mem_alloc(CatalogScanBlock));
  if (!buffer) return -1;
  int64_t found = -1;
  int64_t position = 0;
  for (uint32_t reads = 0; reads < CatalogScanReads && found < 0; ++reads) {
    file->seek(position, SeekOrigin::Begin);
    int64_t room = static_cast<int64_t>(end) - position;
    uint32_t want = room < static_cast<int64_t>(CatalogScanBlock) ? static_cast<uint32_t>(room > 0 ? room : 0)
                                                                  : CatalogScanBlock;
    int32_t got = want ? file->read(buffer, want) : 0;
    if (got < static_cast<int32_t>(CatalogScanOverlap)) break;
    bool stop = false;
    for (int32_t i = 0; i <= got - static_cast<int32_t>(CatalogScanOverlap); ++i) {
      if (pattern_at(buffer + i, kMaskedMarker, MarkerLength)) {
        found = position + i;
        break;
      }
      if (pattern_at(buffer + i, kMaskedOwnSignature, sizeof kMaskedOwnSignature)) {
        stop = true;
        break;
      }
    }
    if (stop) break;
    position += got - static_cast<int32_t>(CatalogScanOverlap);
  }
  mem_free(buffer);
  if (found > static_cast<int64_t>(CatalogMarkerLimit)) found = -1;
  // The block may not run into the unsigned part either.
  if (found >= 0) {
    uint64_t room = end - static_cast<uint64_t>(found);
    if (room < MarkerLength) found = -1;
  }
  return found;
}

void catalog_load(const char* name, const char* module_folder_of) {
  catalog_free();
  char path[PathCapacity];
  if (!str_find_char(name, '\\')) {
    const char* slash = module_folder_of ? str_find_last_char(module_folder_of, '\\') : nullptr;
    if (!slash) return;
    uint32_t folder = static_cast<uint32_t>(slash - module_folder_of) + 1;
    if (folder + str_length(name) >= PathCapacity) return;
    mem_copy(path, module_folder_of, folder);
    str_copy(path + folder, name);
  } else {
    str_copy_safe(path, name, PathCapacity);
  }

  DiskFile file;
  if (!file.open(path, nullptr, true, false)) return;
  int64_t start = find_marker(&file);
  if (start >= 0) {
    int64_t size = file.length();
    uint64_t end = signed_content_length(read_image, &file, static_cast<uint64_t>(size));
    uint64_t room = end - static_cast<uint64_t>(start);
    uint32_t want = room < CatalogBlockLimit ? static_cast<uint32_t>(room) : CatalogBlockLimit;
    char* block = static_cast<char*>(mem_alloc(CatalogBlockLimit + CatalogBlockSlack));
    if (block) {
      block[CatalogBlockLimit] = 0;
      file.seek(start, SeekOrigin::Begin);
      int32_t got = file.read(block, want);
      if (got < 0) got = 0;
      message_catalog.block = block;
      message_catalog.block_size = static_cast<int32_t>(catalog_decode(block, static_cast<uint32_t>(got)));
    }
  }
  file.close();
  if (message_catalog.block) decide_direction();
}

void catalog_key(char* key, KeyKind kind, const char* context, const char* text) {
  if (crc32_table[1] == 0) crc32_build_table();
  uint8_t prefix = kind == Message ? 's' : '$';
  uint32_t crc = crc32_update(0xFFFFFFFFu, &prefix, 1);
  if (context) crc = crc32_update(crc, reinterpret_cast<const uint8_t*>(context), str_length(context));
  crc = crc32_update(crc, reinterpret_cast<const uint8_t*>(text), str_length(text));
  crc = ~crc;
  static const char kHex[] = "0123456789abcdef";
  for (int i = 7; i >= 0; --i) {
    key[i] = kHex[crc & 0xF];
    crc >>= 4;
  }
  key[CatalogKeyLength] = 0;
}

const char* catalog_find_key(const char* key) {
  const char* p = message_catalog.block;
  if (!p) return nullptr;
  while (*p) {
    while (*p == kFormFeed) ++p;
    if (!*p) break;
    if (str_equal_n(p, key, CatalogKeyLength) == 0 && p[CatalogKeyLength] == '=' && p[CatalogKeyLength + 1] == '"')
      return p;
    while (*p && *p != kFormFeed) ++p;
  }
  return nullptr;
}

static void copy_unless_same(char* output, const char* text, uint32_t capacity) {
  if (output != text) str_copy_safe(output, text, capacity);
}

void catalog_lookup(const char* text, char* output, uint32_t capacity, KeyKind kind, const char* context) {
  if (!message_catalog.block) {
    copy_unless_same(output, text, capacity);
    return;
  }
  char key[CatalogKeyLength + 1];
  catalog_key(key, kind, context, text);
  const char* line = catalog_find_key(key);
  if (!line) {
    copy_unless_same(output, text, capacity);
    return;
  }
  const char* from = line + CatalogKeyLength + 2;
  // Up to and including the next form feed; the last line has none and gives at most 255.
  uint32_t length = 0;
  while (from[length] && from[length] != kFormFeed) ++length;
  if (from[length] == kFormFeed) {
    ++length;
  } else if (length > CatalogLastLineLimit) {
    length = CatalogLastLineLimit;
  }
  if (length > capacity - 1) length = capacity - 1;
  mem_move(output, from, length);
  output[length] = 0;
  // The text ends at its last double quote; a line without a closing quote stays as taken.
  for (uint32_t i = length; i > 0; --i) {
    if (output[i - 1] == '"') {
      output[i - 1] = 0;
      break;
    }
  }
}

// A dialog ten times its size is past any screen; the cap keeps the scaling arithmetic (window
// coordinates times a percentage) far inside 32 bits for any number a block may hold.
static int32_t scale_percent(uint32_t value) {
  return value > CatalogScaleLimit ? static_cast<int32_t>(CatalogScaleLimit) : static_cast<int32_t>(value);
}

bool catalog_dialog_scale(const char* dialog_name, int32_t* width_percent, int32_t* height_percent) {
  char value[CatalogScaleValueSize];
  catalog_lookup("", value, sizeof value, DialogText, dialog_name);
  *width_percent = 100;
  *height_percent = 100;
  if (const char* star = str_find_char(value, '*')) {
    *width_percent = scale_percent(str_to_uint(value));
    *height_percent = scale_percent(str_to_uint(star + 1));
  }
  return *width_percent != 100 || *height_percent != 100;
}
