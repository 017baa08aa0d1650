// The engine's buffered archive input: an 8,192-byte buffer over the open volume file, a byte
// reader with an inline fast path, positioning by archive offset (archive_prefix added), the
// confinement of reading to the current member's data, and the volumes of a split archive.
//
// Volumes: a split archive has volumes 0 .. N (N = this_disk of the end record); volume N is the
// archive path with the extension "zip", volume k < N has volume_extension(k): "z01" .. "z99",
// then "z100", ... While the central directory is read, volume_index is -1 and nothing switches.
// Encrypted members: every refill made by input_next_byte is decrypted in place before any of its
// bytes is handed out; the bytes held back after the member are not touched.
#pragma once

#include <stdint.h>

#include "zip/engine_state.h"
#include "zip/engine_status.h"

bool input_open_volume();                           // false (message 109) when it cannot be opened
int32_t input_read_raw(uint8_t* dst, uint32_t n);   // bytes read; switches volume at most once
// One read of the open volume file at its position, cut at `volume_end` while that is in force.
int32_t input_read_volume(uint8_t* dst, uint32_t n);
uint32_t input_read(uint8_t* dst, uint32_t n);      // n, or fewer when the archive ended
int32_t input_next_byte();                          // the refilling slow path of input_get_byte
EngineStatus input_seek(int64_t offset);            // Ok; BadArchive: negative; UnexpectedEnd: nothing readable
void input_limit_to_member();
void input_release_limit();
void volume_extension(int32_t k, char* out);        // out: at least 8 bytes, no dot
// The archive offset of the next byte to be read, without archive_prefix.
int64_t input_position();

// Volume changes during extraction of a split archive.
void input_switch_to_first_volume();       // volume 0 ("z01"), or "zip" when N is 0
void input_select_volume(uint32_t disk);   // reopens when disk differs from volume_index
void input_close_volume();                  // closes and discards volume_file

// The next member byte (0..255), or -1 at the end of the member's data or of the archive.
inline int32_t input_get_byte() {
  EngineState& e = engine_state;
  if (--e.bytes_left >= 0) return *e.read_pos++;
  return input_next_byte();
}
