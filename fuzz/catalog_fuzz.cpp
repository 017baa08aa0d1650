// The translation block over arbitrary bytes: decoding, the key walk and the lookup of texts of
// both kinds, with the output always terminated inside its capacity and never longer than the
// block could give.
#include <stdint.h>
#include <string.h>

#include <initializer_list>

#include "fuzz_check.h"
#include "ui/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > CatalogBlockLimit + 100) return 0;
  if (!catalog_set_block(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size))) return 0;
  FUZZ_CHECK(message_catalog.block_size >= 0 && static_cast<size_t>(message_catalog.block_size) <= size);
  FUZZ_CHECK(strlen(message_catalog.block) == static_cast<size_t>(message_catalog.block_size));

  static const char* const texts[] = {"Extracting %s", "", "Install", "LTR", "Close"};
  static const char* const contexts[] = {nullptr, "STARTDLG", "LTR"};
  for (uint32_t capacity : {1u, 2u, 9u, 512u}) {
    for (const char* text : texts) {
      for (const char* context : contexts) {
        char out[512];
        memset(out, 'Z', sizeof out);
        catalog_lookup(text, out, capacity, context ? DialogText : Message, context);
        size_t n = strnlen(out, capacity);
        FUZZ_CHECK(n < capacity);
      }
    }
  }
  // Every line the walk finds starts with its key and the opening quote.
  char key[CatalogKeyLength + 1];
  size_t key_length = size >= CatalogKeyLength ? size_t{CatalogKeyLength} : 0;
  memcpy(key, data, key_length);
  key[key_length] = 0;
  if (const char* line = catalog_find_key(key)) FUZZ_CHECK(line[CatalogKeyLength] == '=' && line[CatalogKeyLength + 1] == '"');
  catalog_free();
  return 0;
}
