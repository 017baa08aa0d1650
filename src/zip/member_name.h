// Member name rules: how a stored member name becomes the relative output name, its UTF-16 form and
// the name shown to the user, and the last guard that every name passes before a file call.
//
// Names are relative to the destination, which the caller has made the current folder. Whatever
// the archive holds, a name that passes member_name_escapes names an object inside that folder.
// Buffers hold MemberNameCapacity units, terminator included.
#pragma once

#include <stdint.h>

#include "platform/path.h"
#include "platform/sys.h"

enum : uint32_t { MemberNameCapacity = PathCapacity };

// Walk-time rule, on the central-directory name before it is stored: every ":" from the third byte
// on becomes "_" (a drive prefix is left for the path-safety rule to drop).
void colons_after_drive(char* name);

// Batch-time rules on the stored name (read-time and walk-time rules already applied): a trailing
// "\" marks a folder and is removed, the path-safety rule reduces the name, and for a UTF-8 name
// (`utf8`) the UTF-16 form is decoded and made safe as well and the 8-bit forms follow from it.
// `wide` is left empty for other names. Returns whether the stored name marked a folder.
bool settle_member_names(const char* stored, bool utf8, char* name, wchar16* wide, char* display);

// The name typed as the answer "rename" to the replace question, in place: one trailing line feed
// dropped, "/" to "\", the path-safety rule. False when nothing usable is left.
bool settle_renamed_name(char* buffer);

// The path-safety rule over a UTF-16 name, in place: what strip_unsafe_path drops from the 8-bit
// form, and every ":" from the third unit on becomes "_". Member names decoded from UTF-8 can hold
// separators and dots that their bytes did not show (overlong forms).
void make_wide_name_safe(wchar16* name);

// True when a name could still leave the destination or reach something that is not a file in it:
// absolute, with a colon (drive or stream), with a ".." component, or naming a device. The rules above never produce
// the first three; this guards the file calls against a rule that a conversion slipped through.
// `wide` may be null or empty.
bool member_name_escapes(const char* name, const wchar16* wide);
