// The line, field and block readers of the installer script (the archive comment).
//
// A script line is keyword=value. Nothing is trimmed and there is no comment syntax: "Path = x" has
// the keyword "Path " and the value " x"; a line whose keyword is unknown is simply never acted on.
#pragma once

#include <stdint.h>

enum : uint32_t {
  ScriptLineChars = 4096,    // characters one read_script_line call delivers at most
  ScriptLineSize = 4097,     // line buffer: ScriptLineChars plus the terminator
  ScriptValueSize = 4096,    // value buffer, terminator included
  ScriptFieldSize = 4096,    // one comma-separated field, terminator included
  ScriptFieldCount = 6,      // fields of a Shortcut or TempMode value
  ScriptBlockSize = 65536,   // allocation of a Text or License block
  ScriptBlockLimit = 65531,  // characters of a block before its final CR LF
};

// Reads one line at `pos` into `line` (ScriptLineSize bytes). A line ends at LF, CR LF, a lone CR
// or the terminator. With a `value` buffer (ScriptValueSize bytes) the first "=" splits the line:
// `line` keeps the keyword and `value` gets the rest with environment variables expanded (the text
// as written when the expansion does not fit). Without one "=" is an ordinary character. A line
// longer than the buffer is delivered in pieces, each but the last with `was_cut` set.
// Returns the position of the next line, or null at the end of the text (or for a null `pos`).
const char* read_script_line(const char* pos, char* line, char* value, bool& had_equals, bool& was_cut);

// Reads one comma-separated field of a value at `pos` into `field` (ScriptFieldSize bytes).
// Double quotes group text containing commas, "" is a literal quote, a quote without a partner
// later in the value is literal. Blanks after a comma are skipped, blanks before it are kept.
// Returns the position of the next field, or null (with an empty field) when nothing is left.
const char* split_field(const char* pos, char* field);

// Reads a Text or License block starting at the line at `pos`: leading "{" lines are skipped, a
// "}" line or the end of the script ends it, and every line gets its trailing spaces removed and
// CR LF appended (a cut line is continued without a break). A line that would take the text past
// ScriptBlockLimit ends the block. Returns a new heap text (ScriptBlockSize bytes, freed by the
// caller with mem_free), or null when it cannot be allocated.
char* read_text_block(const char* pos);
// The same with a smaller limit than ScriptBlockLimit (the room a caller has left).
char* read_text_block_within(const char* pos, uint32_t limit);

// In place: "\\" becomes one backslash and "\n" a line feed; everything else stays as written.
void unescape_message(char* text);
