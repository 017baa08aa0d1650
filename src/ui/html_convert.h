// Plain text and HTML for the installer's text viewer. Character rules, not an HTML parser: no
// escaping on the way in, no entity decoding on the way out. Texts are terminated ANSI strings.
#pragma once

#include <stdint.h>

// Bytes a buffer handed to html_from_plain_text must hold for a text of `length` characters, or
// 0 when that does not fit in 32 bits.
uint32_t html_buffer_size(uint32_t length);

// True when some "</" has a ">" 2 to 19 characters after its "<": the text counts as HTML.
bool has_closing_tag(const char* text);

// In place, in a buffer of at least html_buffer_size(length) bytes: puts the style block in front,
// turns each run of k >= 2 CR LF pairs into k - 1 "<br>" and the second and later spaces of a run
// into "&nbsp;". Leaves the text unchanged when the work buffer cannot be allocated.
void html_from_plain_text(char* buffer);

// A new heap text (mem_free) of at most the input's length: tags dropped, "</p>" and "<br>" as line
// breaks, style blocks dropped; in HTML also entities dropped and line breaks folded into spaces;
// runs of spaces collapse. Null when it cannot be allocated.
char* plain_text_from_html(const char* text);
