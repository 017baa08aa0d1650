// The extraction engine's single state block and the options its caller sets.
//
// `engine_state` is one process-wide record of plain data, zeroed at the start of every run; the
// heap blocks it points to live for one run and are freed before engine_run returns.
#pragma once

#include <stdint.h>

#include "codec/inflate.h"
#include "codec/zip_aes.h"
#include "codec/zip_crypto.h"
#include "platform/path.h"
#include "platform/stream_file.h"
#include "zip/archive_entry.h"
#include "zip/engine_status.h"
#include "zip/walk.h"
#include "zip/zip_records.h"

class DiskFile;

struct EngineOptions {
  char archive_path[PathCapacity];          // 8-bit path of the archive (the module itself)
  wchar16 archive_path_wide[PathCapacity];  // the same in UTF-16, may be empty
  bool update;   // Update=U: an existing file is replaced only when it is older
  bool freshen;  // Update=F: as update, and only files that exist already are extracted
};

extern EngineOptions engine_options;

enum : uint32_t {
  InputBufferSize = 8192,
  InputBufferAllocation = 8196,  // the data, then 3 carry bytes of the end-record search and 1 spare
  OutputWindowSize = 65536,
  NameCapacity = 1024,
  PasswordBufferSize = 129,  // a 128-character field plus terminator
};

// The password callback for the current member: true with a non-empty password in `buffer`
// (`size` bytes).
typedef bool (*PasswordPrompt)(char* buffer, uint32_t size);

struct EngineState {
  // Archive input (zip/archive_input.h).
  uint8_t* input_buffer;
  uint8_t* read_pos;
  int64_t bytes_left;  // valid bytes from read_pos on; 0 or less: exhausted
  int64_t buffer_offset;  // offset in the current volume file of input_buffer[0]
  DiskFile* volume_file;
  // The archive file as found (of a signed module only the bytes before its certificate table,
  // platform/pe_image.h); while `volume_limited` nothing at or after `volume_end` is read from it.
  int64_t archive_size;
  bool volume_limited;
  int64_t volume_end;
  bool split_archive;
  int32_t volume_index;  // -1: volume changes off
  int64_t member_bytes_left;  // compressed bytes of the member not yet placed in the buffer
  int64_t member_size;        // uncompressed size of the member
  int64_t held_bytes;         // bytes after the member's data, held back while it is read
  uint8_t* held_pos;
  // The archive path the engine works on: a copy of the options whose extension it changes to
  // address volumes (the wide form is emptied first, so that the 8-bit path is used from then on).
  char archive_path[PathCapacity];
  wchar16 archive_path_wide[PathCapacity];

  // Records (zip/zip_records.h). The end signature that the walk expects after the directory:
  // EndRecordSignature, Zip64EndRecordSignature once the Zip64 end record is looked for.
  uint32_t end_signature;
  EndRecord end;
  CentralHeader central;
  LocalHeader local;
  uint8_t* extra;  // the last extra field read, or null
  uint32_t extra_length;
  AesInfo aes;

  // Locating the archive (zip/locate.h).
  int64_t end_position;
  int64_t expected_directory_end;
  int64_t archive_prefix;  // added to every stored offset

  // Names, NameCapacity units each, NUL-terminated.
  char member_name[NameCapacity];
  wchar16 wide_name[NameCapacity];
  char display_name[NameCapacity];
  ArchiveEntry* entry;  // the current member
  ArchiveEntry spare_entry;

  // Output (zip/member.h).
  StreamFile* output_file;
  uint32_t running_crc;
  bool write_failed;  // a write of the current member fell short
  // Replacing an existing file: the data go to temp_name (beside it, in the same folder) until the
  // member is complete and checked.
  bool replacing;
  char temp_name[NameCapacity];
  wchar16 temp_wide[NameCapacity];
  uint64_t written;  // bytes of the member written so far
  bool overrun;      // the data ran past the declared uncompressed size
  uint8_t output_window[InflateWindowBytes];  // OutputWindowSize, then the decoder's slack
  Inflater inflater;

  // Traditional decryption (zip/password.h).
  ZipCryptKeys keys;
  char* password_buffer;  // PasswordBufferSize bytes once the first encrypted member asked
  bool password_fixed;    // the prompt gave no password: later members are not asked again
  bool first_encrypted;
  PasswordPrompt password_prompt;
  // AES decryption (zip/aes_member.h).
  ZipAes zip_aes;
  bool aes_cut_short;  // the member's data cannot hold the 10-byte authentication code

  // The walk in progress (points at walk_data while it runs), so that every block it holds can be
  // freed on any way out, also after a fatal exit that a test harness turns into a return.
  WalkData* walk;
  WalkData walk_data;
};

extern EngineState engine_state;
