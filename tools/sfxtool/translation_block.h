// The translation block of an installer: a text of translated messages that the module looks for
// in its own file, between the module and the archive. The module's loader reads the file in
// 8,192-byte steps that overlap by 16 bytes, at most 64 of them, and takes the first marker it
// meets, unless the signature of its own archive format ("Kiv!" 0x1A 0x07) comes first; from the
// marker on it reads at most 131,072 bytes, up to the first NUL.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "script_check.h"

enum : uint32_t {
  TranslationMarkerLimit = 523264,  // highest file offset at which the loader still finds the marker
  TranslationBlockLimit = 131072,   // bytes the loader reads from the marker on
};

// The offset of the block the loader would take in these bytes (the start of a file), -1 when it
// would take none.
int64_t find_translation_block(const uint8_t* data, size_t size);

// The block for a translation file: the marker line "***messages***", the file's lines and a NUL
// that ends the block before the archive. Lines that are not translation lines (eight lowercase
// hexadecimal digits, "=", the text in double quotes) are reported; the module ignores them.
// False with `error` set when the text cannot form a block (a NUL byte, too long).
bool make_translation_block(const std::string& text, std::vector<uint8_t>* block, std::vector<ScriptIssue>* warnings,
                            std::string* error);
