// Finding the installer script: the comment of the ZIP archive appended to the module file.
#pragma once

#include <stdint.h>

#include "zip/zip_format.h"

enum : uint32_t {
  ScriptTailSize = 32768,  // bytes at the end of the module file searched for the end record
};

// Searches `tail` (the last `count` bytes of the module file, count <= ScriptTailSize) backwards
// for an end-of-central-directory record with a non-empty comment that starts inside the block,
// and copies that comment, cut at the block's end, into script_text / script_length. Records
// with an empty comment are passed over. No record: no script. The bytes are taken as they are.
void take_script_comment(const uint8_t* tail, uint32_t count);

// Replaces script_text / script_length by the comment found in the last ScriptTailSize bytes of
// the file `path` (the module's 8-bit path) before its certificate table, when it is signed
// (platform/pe_image.h). Any failure leaves no script.
void read_script_text(const char* path);
