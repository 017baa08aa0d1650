/*
 * Walks the central directory in batches and hands each kept member to handle_member. read_batch
 * fills walk->entries and walk->names in step while the input stands in the directory;
 * walk_central_directory then extracts that batch, which moves the input elsewhere, and restores
 * the saved buffer position before the next one. The shared state is engine_state, whose `entry`
 * points at the member being read or extracted, and the WalkData, whose counters decide the
 * returned status after the loop.
 */
#include "zip/walk.h"

#include "platform/codepage.h"
#include "platform/disk_file.h"
#include "platform/mem.h"
#include "platform/message_text.h"
#include "platform/path.h"
#include "platform/str.h"
#include "res/message_ids.h"
#include "zip/archive_input.h"
#include "zip/engine_state.h"
#include "zip/engine_status.h"
#include "zip/header_reader.h"
#include "zip/info_log.h"
#include "zip/member.h"
#include "zip/member_name.h"
#include "zip/report.h"
#include "zip/selection.h"
#include "zip/stop_state.h"

// Counts and capacities are reset with their pointers: a capacity left standing would let
// grow_entries return early with no block behind it.
void walk_release(WalkData* walk) {
  mem_free(walk->entries);
  walk->entries = nullptr;
  walk->entry_capacity = 0;
  pattern_clear(&walk->names);
  pattern_clear(&walk->folders);
  mem_free(walk->folder_times);
  walk->folder_times = nullptr;
  mem_free(walk->spans);
  walk->spans = nullptr;
  walk->span_count = walk->span_capacity = 0;
  walk->folder_count = walk->folder_capacity = 0;
}

// Grows by a quarter plus 32: 64, then 64 + 16 + 32 = 112, then 172. The block may move, so
// pointers into `entries` taken before the call are stale; read_batch sets e.entry after it for
// that reason.
static void grow_entries(WalkData* walk, uint32_t needed) {
  if (needed <= walk->entry_capacity) return;
  uint32_t next = walk->entry_capacity == 0 ? InitialEntryCapacity
                                             : walk->entry_capacity + walk->entry_capacity / 4 + 32;
  if (next < needed) next = needed;
  ArchiveEntry* grown = static_cast<ArchiveEntry*>(mem_realloc(walk->entries, next * sizeof(ArchiveEntry)));
  if (!grown) fatal_no_memory();
  walk->entries = grown;
  walk->entry_capacity = next;
}

// Reads one field of the current central header; false when the directory must end there.
static bool central_field(WalkData* walk, uint32_t length, FieldKind kind) {
  EngineState& e = engine_state;
  EngineStatus r = read_header_field(length, kind, e.central.flags, HeaderKind::Central);
  if (r == Ok) return true;
  // The status is recorded even when the walk goes on. Up to Warning the member is kept and true
  // returned; anything above ends the directory, and read_batch returns without counting this
  // header.
  raise_status(&walk->status, r);
  if (r <= Warning) {
    if (kind == FieldKind::Name) report_error(message_text(MsgNameCut), e.display_name);
    return true;
  }
  report_error(message_text(MsgFileHeaderCorrupt), e.member_name);
  walk->directory_done = true;
  return false;
}

// Reads central headers until the batch is full or the directory has ended.
static void read_batch(WalkData* walk) {
  EngineState& e = engine_state;
  for (;;) {
    // Tested before the signature is read, so that the input stays exactly at the next header for
    // the following batch.
    if (walk->batch_count == BatchSize && !e.split_archive) return;
    grow_entries(walk, walk->batch_count + 1);
    e.entry = &walk->entries[walk->batch_count];
    mem_set(e.entry, 0, sizeof(ArchiveEntry));
    uint8_t sig[SignatureSize];
    if (input_read(sig, SignatureSize) != SignatureSize) {
      report_error(message_text(MsgArchiveEnded), e.archive_path);
      walk->status = UnexpectedEnd;
      walk->directory_done = true;
      return;
    }
    if (!signature_at(sig, CentralHeaderSignature)) {
      // The 16-bit count in the end record wraps, so both sides are compared modulo 65536: 70000
      // headers read match a stored 4464. A count of 0xFFFF proves nothing and is not compared.
      if (e.end.total_entries % 65536 != walk->headers_read % 65536 && e.end.total_entries != 0xFFFF) {
        report_error(message_text(MsgArchiveCorrupt));
        walk->status = BadArchive;
      } else {
        // Only remembered here; walk_central_directory reports it once the batches have been
        // extracted.
        walk->foreign_end = !signature_at(sig, e.end_signature);
      }
      walk->directory_done = true;
      return;
    }
    EngineStatus r = read_central_header();
    if (r != Ok) {
      report_error(message_text(MsgArchiveEnded), e.archive_path);
      walk->status = r;
      walk->directory_done = true;
      return;
    }
    if (!central_field(walk, e.central.name_length, FieldKind::Name)) return;
    if (!central_field(walk, e.central.extra_length, FieldKind::Extra)) return;
    // For an AES member this replaces method 99 with the real one, so it has to come before
    // accept_entry.
    parse_aes_field(e.extra, e.extra_length, &e.central.method, &e.aes);
    // Read for unselected members too, since the next signature follows the comment.
    if (!central_field(walk, e.central.comment_length, FieldKind::Comment)) return;

    char* name = e.member_name;
    uint32_t length = str_length(name);
    // A folder stored as "docs" becomes "docs\", the same form as one stored with its separator.
    if ((e.central.external_attributes & 0x10) && (e.central.made_by_host == 0 || e.central.made_by_host == 11)) {
      // A full name buffer has no room for the suffix; the folder attribute still marks the member.
      if ((length == 0 || *last_char(name) != '\\') && length < NameCapacity - 1) {
        name[length++] = '\\';
        name[length] = 0;
      }
    }
    // For UTF-8 names the record points at the two local buffers below, so it is valid only within
    // this pass of the loop.
    SelectionRecord record = {name, nullptr};
    char ansi[NameCapacity];
    wchar16 wide[NameCapacity];
    if (e.central.flags & GpUtf8) {
      utf8_to_wide(name, wide, NameCapacity);
      wide[NameCapacity - 1] = 0;
      if (!wide_to_ansi(wide, ansi, NameCapacity - 1)) ansi[0] = 0;
      ansi[NameCapacity - 1] = 0;
      record.name = ansi;
      record.name_wide = wide;
    }
    // Matching comes before colons_after_drive, so the masks see the name as it was read, while
    // the list receives it after that call.
    uint32_t selected = select_member(&record, nullptr, 4);
    colons_after_drive(name);
    if (selected) {
      // Name and entry are added together, which keeps the n-th name with the n-th entry. If the
      // member is refused or not selected, batch_count stays and the next header zeroes and reuses
      // the slot.
      if (accept_entry()) {
        pattern_add_name(&walk->names, name);
        ++walk->batch_count;
      } else {
        ++walk->refused;
      }
    }
    ++walk->headers_read;
  }
}

EngineStatus walk_central_directory() {
  EngineState& e = engine_state;
  WalkData& walk = e.walk_data;
  mem_set(&walk, 0, sizeof(walk));
  // 0 is the index of a real member, so -1 stands for none begun; last_begun + 1 is then the
  // number begun.
  walk.last_begun = -1;
  e.walk = &walk;
  e.first_encrypted = true;
  bool run_ended = false;
  while (!run_ended) {
    // Leaves run_ended false, so a stop seen here still gets the folder times and the final
    // status.
    if (stop_state != StopRunning) break;
    walk.batch_count = 0;
    pattern_clear(&walk.names);
    read_batch(&walk);

    // The reader's place is the file offset of its buffer, the position inside it and the bytes
    // left. All three are needed: extraction refills the same buffer.
    int64_t saved_offset = e.buffer_offset;
    int64_t saved_pos = e.read_pos - e.input_buffer;
    int64_t saved_left = e.bytes_left;
    if (e.split_archive && walk.batch_count) input_switch_to_first_volume();
    pattern_rewind(&walk.names);
    for (uint32_t i = 0; i < walk.batch_count; ++i) {
      // Member 5 of batch 2 has index 2 * 64 + 5 = 133. This holds because a batch followed by
      // another is full; a split archive has only batch 0, where the index is simply i.
      walk.last_begun = static_cast<int64_t>(walk.batch_number) * BatchSize + i;
      e.entry = &walk.entries[i];
      const char* stored = pattern_next_name(&walk.names);
      if (e.split_archive) input_select_volume(e.entry->disk);
      MemberOutcome outcome = handle_member(&walk, stored ? stored : "", walk.last_begun == 0);
      if (outcome == MemberOutcome::EndOfBatch) break;
      if (outcome == MemberOutcome::EndOfRun) {
        run_ended = true;
        break;
      }
    }
    // Nothing may keep pointing into walk.entries, which the next batch can move and walk_release
    // frees.
    e.entry = &e.spare_entry;
    if (run_ended) break;
    ++walk.batch_number;
    if (walk.directory_done) break;
    // Back to the directory where this batch stopped reading it.
    e.volume_file->seek(saved_offset, SeekOrigin::Begin);
    e.buffer_offset = e.volume_file->tell();
    input_read_raw(e.input_buffer, InputBufferSize);
    e.read_pos = e.input_buffer + saved_pos;
    e.bytes_left = saved_left;
  }
  EngineStatus status = walk.status;
  // After EndOfRun the status is returned as it stands, without folder times or the summary below.
  if (!run_ended) {
    apply_folder_times(&walk);
    if (stop_state == StopRunning && walk.foreign_end && !e.split_archive) {
      report_error(message_text(MsgArchiveCorrupt));
      if (status == Ok) status = Warning;
    }
    int64_t begun = walk.last_begun + 1;
    int64_t wrong = walk.wrong_password % 65536;
    uint32_t refused = walk.refused % 65536;
    if (begun == wrong) report_error(message_text(MsgEveryPasswordWrong));
    // The order matters. Nothing begun is tested first, as 0 begun would otherwise equal 0 wrong
    // passwords. With 3 begun, 3 wrong give AllWrongPassword; 1 wrong gives Warning, or Refused if
    // a member was also refused. A status above Warning is never replaced.
    if (begun == 0 && status <= Warning) {
      status = refused > 0 ? Refused : NothingDone;
      if (status == NothingDone) report_error(message_text(MsgNothingToExtract), e.archive_path);
    } else if (begun == wrong && status <= Warning) {
      status = AllWrongPassword;
    } else if (refused > 0 && status <= Warning) {
      status = Refused;
    } else if (wrong > 0 && status == Ok) {
      status = Warning;
    }
  }
  walk_release(&walk);
  e.walk = nullptr;
  return status;
}
