/*
 * Finds a block of translation text inside a file image, and builds such a block from a
 * translator's text file. The search walks overlapping windows from the start and gives the offset
 * of the marker or -1. The builder makes sure the text begins with that same marker, ends it with
 * a NUL and collects warnings about lines that do not have the expected form.
 */
#include "translation_block.h"

#include <string.h>

namespace {

// Two '*' and the first 11 characters of "*messages***".
const char Marker[] = "***messages**";
constexpr size_t MarkerSize = sizeof Marker - 1;
// Meeting these bytes before the marker ends the search with -1.
const uint8_t OwnSignature[] = {'K', 'i', 'v', '!', 0x1A, 0x07};
constexpr size_t StepSize = 8192;
// Longer than either pattern, so one that crosses a window's end is seen whole in one of the two
// windows.
constexpr size_t StepOverlap = 16;
// Windows advance by 8,176 bytes, so 64 of them cover the first 523,280 bytes of the data.
constexpr int StepCount = 64;

const char Header[] = "***messages***\r\n";

bool is_translation_line(const std::string& line) {
  // Eleven is the shortest form: eight digits, "=" and two quotes, as in 0000001a="". Text after
  // the closing quote is not examined.
  if (line.size() < 11) return false;
  for (size_t i = 0; i < 8; ++i) {
    char c = line[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return line[8] == '=' && line[9] == '"' && line.find('"', 10) != std::string::npos;
}

}  // namespace

int64_t find_translation_block(const uint8_t* data, size_t size) {
  size_t position = 0;
  for (int step = 0; step < StepCount; ++step) {
    if (position >= size) return -1;
    size_t n = size - position < StepSize ? size - position : StepSize;
    if (n < StepOverlap) return -1;
    const uint8_t* p = data + position;
    for (size_t i = 0; i + StepOverlap <= n; ++i) {
      if (memcmp(p + i, Marker, MarkerSize) == 0) return static_cast<int64_t>(position + i);
      if (memcmp(p + i, OwnSignature, sizeof OwnSignature) == 0) return -1;
    }
    // Near the end of the data this advance shrinks to 0, and the step count is what ends the
    // loop.
    position += n - StepOverlap;
  }
  return -1;
}

bool make_translation_block(const std::string& text, std::vector<uint8_t>* block, std::vector<ScriptIssue>* warnings,
                            std::string* error) {
  if (text.find('\0') != std::string::npos) {
    *error = "the translation file holds a NUL byte";
    return false;
  }
  std::string body = text;
  bool has_header = body.compare(0, MarkerSize, Marker) == 0;
  if (!has_header) body = Header + body;
  // The extra byte is the NUL appended at the end.
  if (body.size() + 1 > TranslationBlockLimit) {
    *error = "the translation is longer than the module reads (131,071 bytes with its marker line)";
    return false;
  }
  uint32_t number = 0;
  size_t start = 0;
  // Walks the original text, not body, so an added header does not shift the line numbers in the
  // warnings.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    ++number;
    bool blank = line.find_first_not_of(" \t") == std::string::npos;
    bool marker_line = line.compare(0, MarkerSize, Marker) == 0;
    // blank must be tested first: a blank line has no first character to index.
    bool note = !blank && line[line.find_first_not_of(" \t")] == '#';  // a translator's note
    if (!blank && !marker_line && !note && !is_translation_line(line)) {
      warnings->push_back({number, "not a translation line (eight lowercase hexadecimal digits, \"=\", the text in "
                                   "double quotes): the module ignores it"});
    }
    if (end == text.size()) break;
    start = end + 1;
    // CR LF is taken as one line break; a lone CR or LF also ends a line.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  // The text is copied whole, so notes and lines that drew a warning stay in the block.
  block->assign(body.begin(), body.end());
  block->push_back(0);
  return true;
}
