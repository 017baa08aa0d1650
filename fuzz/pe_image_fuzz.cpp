// The signed-part reader over any file: every read stays inside the file, and the length it gives
// is the whole file or a certificate table's offset inside a file that starts with "MZ".
#include <stdint.h>
#include <string.h>

#include "fuzz_check.h"
#include "platform/pe_image.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
};

bool read_input(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
  const Input* in = static_cast<const Input*>(context);
  FUZZ_CHECK(offset <= in->size && count <= in->size - offset);
  memcpy(buffer, in->data + offset, count);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in = {data, size};
  uint64_t length = signed_content_length(read_input, &in, size);
  FUZZ_CHECK(length <= size);
  if (length != size) FUZZ_CHECK(length > 0 && data[0] == 'M' && data[1] == 'Z');
  return 0;
}
