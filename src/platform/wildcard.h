// Wildcard masks with "*" and "?" in the Windows manner (a "*." matches names without extension),
// and the member-selection test that also matches the folders holding a member.
#pragma once

#include <stdint.h>

bool wildcard_match(const char* pattern, const char* name);

enum : int { MatchIgnoreCase = 4 };  // the only mode the selection lists use
bool match_mask(const char* mask, const char* name, int mode);

// Members whose last component starts with this (any case) are never selected by a mask.
extern const char reserved_name_prefix[];  // "__kiv_"
