// What sfxtool build, l and t read from outside: an archive's directory (from any file), a script
// and a translation file, all three from the same bytes.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "script_check.h"
#include "translation_block.h"
#include "zip_directory.h"

namespace {

struct Memory {
  const uint8_t* data;
  size_t size;
};

bool memory_read_at(void* context, uint64_t position, void* buffer, uint32_t count) {
  const Memory* m = static_cast<const Memory*>(context);
  if (position > m->size || count > m->size - position) return false;
  memcpy(buffer, m->data + position, count);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Memory memory = {data, size};
  ByteSource source = {&memory, size, memory_read_at};
  ZipDirectory directory;
  std::string error;
  if (read_zip_directory(source, &directory, &error)) {
    for (const ZipMember& m : directory.members) {
      if (m.local_position > directory.directory_position) abort();
      if (m.offset_field + (m.offset_is_64 ? 8u : 4u) > m.central.size()) abort();
      member_attributes(m);
    }
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  if (script_fits(text, &error)) {
    for (const ScriptIssue& issue : check_script(text))
      if (issue.line == 0 || issue.text.empty()) abort();
  }
  std::vector<uint8_t> block;
  std::vector<ScriptIssue> warnings;
  if (make_translation_block(text, &block, &warnings, &error)) {
    // In an installer the archive follows the block, so the loader's last read is never short.
    block.resize(block.size() + 16, 'P');
    if (block.size() > TranslationBlockLimit + 16 || find_translation_block(block.data(), block.size()) != 0) abort();
  }
  find_translation_block(data, size);
  return 0;
}
