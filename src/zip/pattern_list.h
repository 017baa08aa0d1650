// A growable list of strings read back in order: NUL-terminated 8-bit strings packed back to back,
// each optionally paired with a UTF-16 companion. Companions are kept in their own block, and
// `pair_offsets` says which string (by its offset in `chars`) each companion belongs to, so a list
// without wide names costs nothing for them.
//
// A zero-filled record is an empty list. Growth that fails ends the process with "Not enough
// memory" and exit code 8.
#pragma once

#include <stdint.h>

#include "platform/sys.h"

struct PatternList {
  char* chars;
  uint32_t char_count, char_capacity, char_cursor;  // bytes
  wchar16* wides;
  uint32_t wide_count, wide_capacity, wide_cursor;  // units
  uint32_t* pair_offsets;
  uint32_t pair_count, pair_capacity, pair_cursor;  // entries
  uint32_t string_count;
};

// Returns the offset in `chars` at which `s` was stored. An empty `w` counts as none.
uint32_t pattern_add(PatternList* list, const char* s, const wchar16* w);
uint32_t pattern_add_name(PatternList* list, const char* s);
// False at the end (*s set to null). `w` may be null; the wide cursor moves in step either way.
bool pattern_next(PatternList* list, const char** s, const wchar16** w);
const char* pattern_next_name(PatternList* list);
// Copies at most n bytes (a string of n bytes or more stays unterminated) and, with a wide buffer,
// at most n units of the companion or of "" when there is none.
bool pattern_next_copy(PatternList* list, char* buffer, wchar16* wide_buffer, uint32_t n);
void pattern_rewind(PatternList* list);
void pattern_clear(PatternList* list);
