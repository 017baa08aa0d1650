// Reading the central and local headers and their variable fields through the archive input into
// engine_state. Results: Ok, Warning (a name was cut), UnexpectedEnd (the archive ended inside the
// record).
#pragma once

#include <stdint.h>

#include "zip/engine_status.h"

enum class FieldKind : uint32_t { Comment, Name, Extra };
enum class HeaderKind : uint32_t { Central, Local };

// The caller has read and compared the signature.
EngineStatus read_central_header();  // fills engine_state.central and the current entry's host, disk, label bit
EngineStatus read_local_header(); // fills engine_state.local, member_bytes_left and member_size
// Name: at most 1,023 bytes kept (the rest passed over, result Warning), converted from OEM when the
// flags and name_is_oem say so, "/" turned into "\", the volume-label dot dropped, copied to the
// display name. Extra: replaces engine_state.extra and applies the Zip64 field of `header`.
// Comment: passed over.
EngineStatus read_header_field(uint32_t length, FieldKind kind, uint16_t flags, HeaderKind header);
// After selection: fills the current entry from the central header; false (message 108) when the
// member's version or method is refused.
bool accept_entry();
void entry_attributes();
