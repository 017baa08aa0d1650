/*
 * Decides whether a name takes part in a run, using three shared mask lists. Initialising must
 * come first, since without an include list nothing is selected. A member has to pass the exclude
 * and required masks before the include masks are tried in order. Each matching pass rewinds the
 * list it uses, so it disturbs any other traversal of that list.
 */
#include "zip/selection.h"

#include "platform/mem.h"
#include "platform/path.h"
#include "platform/str.h"
#include "platform/wildcard.h"
#include "platform/wstr.h"
#include "zip/report.h"

SelectionLists selection_lists;

static PatternList* new_list() {
  PatternList* list = static_cast<PatternList*>(mem_alloc(sizeof(PatternList)));
  if (!list) fatal_no_memory();
  mem_set(list, 0, sizeof(PatternList));
  return list;
}

static void free_list(PatternList** list) {
  if (!*list) return;
  pattern_clear(*list);
  mem_free(*list);
  *list = nullptr;
}

void selection_destroy() {
  free_list(&selection_lists.include_masks);
  free_list(&selection_lists.exclude_masks);
  free_list(&selection_lists.required_masks);
}

void selection_init() {
  // Frees the lists of an earlier call, so initialising again does not leak them.
  selection_destroy();
  selection_lists.include_masks = new_list();
  selection_lists.exclude_masks = new_list();
  selection_lists.required_masks = new_list();
}

bool list_matches(PatternList* list, const char* name, int mode) {
  if (!list) return false;
  pattern_rewind(list);
  // Name and mask go through the same reduction, so a prefix dropped from one is dropped from the
  // other too.
  const char* reduced_name = strip_unsafe_path(name, nullptr);
  while (const char* mask = pattern_next_name(list)) {
    if (match_mask(strip_unsafe_path(mask, nullptr), reduced_name, mode)) return true;
  }
  return false;
}

bool is_excluded(const char* name, bool use_required) {
  if (list_matches(selection_lists.exclude_masks, name, MatchIgnoreCase)) return true;
  PatternList* required = selection_lists.required_masks;
  // An empty required list restricts nothing; a filled one rejects names that match none of its
  // masks.
  if (use_required && required && required->string_count > 0 && !list_matches(required, name, MatchIgnoreCase))
    return true;
  return false;
}

// Returns the 1-based position of the first matching include mask, or 0 when the name is not
// selected. `exact` is written only on a match, so the caller must set it beforehand.
uint32_t select_member(const SelectionRecord* record, bool* exact, int mode) {
  if (str_length(record->name) >= PathCapacity) return 0;
  if (record->name_wide && wstr_length(record->name_wide) >= PathCapacity) return 0;
  if (is_excluded(record->name, true)) return 0;
  PatternList* include = selection_lists.include_masks;
  if (!include) return 0;
  pattern_rewind(include);
  uint32_t number = 0;
  while (const char* mask = pattern_next_name(include)) {
    ++number;
    if (match_mask(mask, record->name, mode)) {
      if (exact) *exact = str_compare_ci(mask, record->name) == 0;
      return number;
    }
  }
  return 0;
}
