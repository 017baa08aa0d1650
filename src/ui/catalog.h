// The translation block: a plain-text list inside the module file whose lines are
//   8 lowercase hex digits (the key) = "translated text"
// where the key is the CRC-32 of a kind prefix byte, a context and the English text. Every text the
// module shows passes through catalog_lookup; without a block it comes back unchanged.
//
// In the module file the block starts with its marker (see catalog_load for where it may stand) and
// ends at the first NUL, after 131,072 bytes or at the end of the file. Once loaded, every CR and LF
// is a form feed (the separator the lookup walks by) and the escapes \" \\ \n \r \t are resolved.
#pragma once

#include <stdint.h>

enum KeyKind : uint8_t {
  Message,     // string-table texts: prefix "s", no context
  DialogText,  // captions, control texts, the size value and the direction value: prefix "$",
               // context = the dialog template's name
};

enum : uint32_t {
  CatalogBlockLimit = 131072,       // bytes of the block taken from the file
  CatalogBlockSlack = 1024,         // allocated beyond the limit
  CatalogMarkerLimit = 523264,      // the marker's last allowed file offset
  CatalogScanBlock = 8192,          // bytes per read of the marker scan
  CatalogScanOverlap = 16,          // kept from one read to the next, >= the longest pattern
  CatalogScanReads = 64,            // reads before the scan gives up: 64 * (8192 - 16) > the limit
  CatalogKeyLength = 8,
  CatalogLastLineLimit = 255,       // characters taken from a last line without a form feed
  CatalogScaleValueSize = 512,
  CatalogScaleLimit = 1000,         // largest percentage a size value gives
};

struct MessageCatalog {
  char* block;         // the decoded block, terminated; null without one
  int32_t block_size;  // bytes, terminator excluded
  bool rtl;            // dialogs are laid out right to left
};

extern MessageCatalog message_catalog;

// Finds, reads and decodes the block of the file `name` (a name without '\' is taken from the
// folder of `module_folder_of`, and nothing is loaded when that path has no '\'), and decides `rtl`
// from the direction value. Nothing found leaves the catalog empty.
void catalog_load(const char* name, const char* module_folder_of);
// Takes `length` bytes as the block's raw text (tests, fuzzing, the tool): decodes a copy of them.
// False when memory ran out (the catalog is then empty).
bool catalog_set_block(const char* raw, uint32_t length);
// Decodes `length` bytes in place (NUL ends, CR/LF become form feeds, escapes resolved) and
// terminates the result; returns its length.
uint32_t catalog_decode(char* text, uint32_t length);
void catalog_free();

// The key as 8 lowercase hex digits and a terminator.
void catalog_key(char* key, KeyKind kind, const char* context, const char* text);
// Start of the first line whose key is `key` followed by `="`, or null.
const char* catalog_find_key(const char* key);
// `output` (capacity bytes, > 0) gets the translation of `text`, or `text` itself when there is none;
// `output` may be `text`.
void catalog_lookup(const char* text, char* output, uint32_t capacity, KeyKind kind, const char* context);

// The size value of a dialog: "W*H" percentages; both 100 without a value or a '*'. True when the
// dialog is to be scaled (either differs from 100). A missing number is 0; a larger one than
// CatalogScaleLimit counts as that limit.
bool catalog_dialog_scale(const char* dialog_name, int32_t* width_percent, int32_t* height_percent);
