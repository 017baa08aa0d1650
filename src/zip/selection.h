// Which archive members are extracted: a member is selected when it is not excluded and matches
// one of the include masks (the member-selection matcher of platform/wildcard.h, which never
// selects a name whose last component starts with the reserved prefix).
//
// One process-wide record, zero-initialised data: selection_init allocates its three lists and
// selection_destroy frees them. The caller of the engine fills `include_masks` (the module: "*").
#pragma once

#include <stdint.h>

#include "platform/sys.h"
#include "zip/pattern_list.h"

struct SelectionLists {
  PatternList* include_masks;
  PatternList* exclude_masks;
  PatternList* required_masks;  // when not empty, a name must match one of these
};

extern SelectionLists selection_lists;

// A member as the selection sees it: its 8-bit name and, for UTF-8 names, its UTF-16 name.
struct SelectionRecord {
  const char* name;
  const wchar16* name_wide;  // may be null
};

void selection_init();     // the lists are destroyed and three empty ones allocated
void selection_destroy();  // frees the lists; selection_init may be called again

// 0 when not selected, else the 1-based index of the first include mask that matches. `exact`
// (optional) receives whether that mask equals the name, ignoring case.
uint32_t select_member(const SelectionRecord* record, bool* exact, int mode);
bool is_excluded(const char* name, bool use_required);
bool list_matches(PatternList* list, const char* name, int mode);
