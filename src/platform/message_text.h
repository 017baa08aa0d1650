// Texts of the string table by id, translated when the module carries a translation block.
#pragma once

#include <stdint.h>

enum : uint32_t { MessageBufferCount = 8, MessageBufferSize = 512 };

// The result lives in one of eight rotating buffers: the ninth call reuses the first one's buffer,
// so a caller that needs more texts at once copies them. An id without text gives "".
const char* message_text(uint32_t id);

// Translates a loaded text in place (capacity bytes with terminator); the translation catalog of
// the window layer installs it when it loads a block.
extern void (*message_translate)(char* text, uint32_t capacity);
