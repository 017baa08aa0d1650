// Both HTML text conversions over arbitrary text. html_from_plain_text gets a heap buffer of
// exactly 6 x length + 256 bytes, so any write past the rule is a sanitizer report; the plain
// form must never be longer than its input.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_check.h"
#include "platform/mem.h"
#include "ui/html_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  size_t length = strnlen(reinterpret_cast<const char*>(data), size);
  uint32_t buffer_size = html_buffer_size(static_cast<uint32_t>(length));
  char* buffer = static_cast<char*>(malloc(buffer_size));
  if (!buffer) return 0;
  memcpy(buffer, data, length);
  buffer[length] = 0;

  has_closing_tag(buffer);
  char* plain = plain_text_from_html(buffer);
  FUZZ_CHECK(!plain || strlen(plain) <= length);
  mem_free(plain);

  html_from_plain_text(buffer);
  size_t html_length = strlen(buffer);
  FUZZ_CHECK(html_length < buffer_size);
  char* back = plain_text_from_html(buffer);
  FUZZ_CHECK(!back || strlen(back) <= html_length);
  mem_free(back);
  free(buffer);
  return 0;
}
