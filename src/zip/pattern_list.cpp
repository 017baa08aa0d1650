/*
 * Appends strings to growing blocks and replays them in insertion order through cursors kept in
 * the list itself, so a list supports one traversal at a time. Adding records where a string with
 * a companion starts; reading compares that offset with the current string's position to find the
 * companion again. Growth may move a block, so pointers handed out by a read hold only until the
 * next add or clear.
 */
#include "zip/pattern_list.h"

#include "platform/mem.h"
#include "platform/str.h"
#include "platform/wstr.h"
#include "zip/report.h"

// Makes room for `needed` items of `item_size` bytes; growth is capacity + capacity / 4 + 32 or
// the need, whichever is larger.
static void grow(void** block, uint32_t* capacity, uint32_t needed, uint32_t item_size) {
  if (needed <= *capacity) return;
  // An empty list that needs 5 bytes gets 32; a full block of 32 that needs 33 grows to 32 + 8 +
  // 32 = 72.
  uint32_t next = *capacity + *capacity / 4 + 32;
  if (next < needed) next = needed;
  void* grown = mem_realloc(*block, next * item_size);
  if (!grown) fatal_no_memory();
  *block = grown;
  *capacity = next;
}

uint32_t pattern_add(PatternList* list, const char* s, const wchar16* w) {
  uint32_t offset = list->char_count;
  uint32_t length = str_length(s) + 1;
  grow(reinterpret_cast<void**>(&list->chars), &list->char_capacity, offset + length, 1);
  mem_copy(list->chars + offset, s, length);
  list->char_count += length;
  // Offsets are appended in ascending order. Adding "ab" with a companion, "c" without and "d"
  // with one stores the strings at 0, 3 and 5, and pair_offsets becomes {0, 5}.
  if (w && *w) {
    grow(reinterpret_cast<void**>(&list->pair_offsets), &list->pair_capacity, list->pair_count + 1,
         sizeof(uint32_t));
    list->pair_offsets[list->pair_count++] = offset;
    uint32_t units = wstr_length(w) + 1;
    grow(reinterpret_cast<void**>(&list->wides), &list->wide_capacity, list->wide_count + units, sizeof(wchar16));
    mem_copy(list->wides + list->wide_count, w, units * sizeof(wchar16));
    list->wide_count += units;
  }
  ++list->string_count;
  return offset;
}

uint32_t pattern_add_name(PatternList* list, const char* s) { return pattern_add(list, s, nullptr); }

bool pattern_next(PatternList* list, const char** s, const wchar16** w) {
  if (list->char_cursor >= list->char_count) {
    *s = nullptr;
    return false;
  }
  *s = list->chars + list->char_cursor;
  // Both sequences ascend, so checking the next unread pair entry is enough; no search is needed.
  if (list->pair_cursor < list->pair_count && list->pair_offsets[list->pair_cursor] == list->char_cursor) {
    ++list->pair_cursor;
    const wchar16* companion = list->wides + list->wide_cursor;
    if (w) *w = companion;
    list->wide_cursor += wstr_length(companion) + 1;
  } else if (w) {
    *w = nullptr;
  }
  list->char_cursor += str_length(*s) + 1;
  return true;
}

const char* pattern_next_name(PatternList* list) {
  const char* s;
  return pattern_next(list, &s, nullptr) ? s : nullptr;
}

bool pattern_next_copy(PatternList* list, char* buffer, wchar16* wide_buffer, uint32_t n) {
  if (!buffer) return false;
  const char* s;
  const wchar16* w;
  if (!pattern_next(list, &s, &w)) return false;
  // The cursor has already passed the whole string, so whatever does not fit in n is skipped, not
  // returned by the next call.
  for (uint32_t i = 0; i < n; ++i) {
    buffer[i] = s[i];
    if (!s[i]) break;
  }
  if (wide_buffer) {
    static const wchar16 empty[1] = {0};
    if (!w) w = empty;
    for (uint32_t i = 0; i < n; ++i) {
      wide_buffer[i] = w[i];
      if (!w[i]) break;
    }
  }
  return true;
}

void pattern_rewind(PatternList* list) {
  // The three cursors must go back together, or strings would be matched with the wrong
  // companions.
  list->char_cursor = 0;
  list->wide_cursor = 0;
  list->pair_cursor = 0;
}

void pattern_clear(PatternList* list) {
  mem_free(list->chars);
  mem_free(list->wides);
  mem_free(list->pair_offsets);
  // Zeroing leaves a valid empty list that can be filled again.
  mem_set(list, 0, sizeof(*list));
}
