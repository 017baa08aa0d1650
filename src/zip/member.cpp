#include "zip/member.h"

#include "codec/crc32.h"
#include "codec/inflate.h"
#include "platform/calendar_time.h"
#include "platform/dir_scan.h"
#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "platform/mem.h"
#include "platform/message_text.h"
#include "platform/path.h"
#include "platform/str.h"
#include "platform/wstr.h"
#include "res/message_ids.h"
#include "zip/aes_member.h"
#include "zip/archive_input.h"
#include "zip/engine_state.h"
#include "zip/engine_status.h"
#include "zip/frontend.h"
#include "zip/header_reader.h"
#include "zip/info_log.h"
#include "zip/locate.h"
#include "zip/member_name.h"
#include "zip/password.h"
#include "zip/report.h"
#include "zip/stop_state.h"

static_assert(static_cast<uint32_t>(MemberNameCapacity) == static_cast<uint32_t>(NameCapacity), "the name rules fill the engine's name buffers");

enum : uint32_t {
  PresizeLimit = 100000000,
  // A question that is never answered with a known letter, or a rename that keeps coming back
  // empty, ends in "No" after this many rounds instead of asking for ever.
  AskLimit = 256,
};

static uint32_t local_date_time() {
  const LocalHeader& l = engine_state.local;
  return static_cast<uint32_t>(l.mod_date) << 16 | l.mod_time;
}

static void report(uint32_t id, const char* name) { report_error(message_text(id), name); }

// Batch-time name rules on the stored name; returns whether the member is a folder.
static bool settle_names(const char* stored_name) {
  EngineState& e = engine_state;
  bool folder = settle_member_names(stored_name, (e.local.flags & GpUtf8) != 0, e.member_name, e.wide_name,
                                    e.display_name);
  if ((e.entry->attributes & AttrDirectory) && (e.entry->host == 0 || e.entry->host == 11)) folder = true;
  return folder;
}

void handle_folder(WalkData* walk) {
  EngineState& e = engine_state;
  if (engine_options.freshen || !e.member_name[0]) return;
  const wchar16* wide = e.wide_name;
  if (!file_exists(e.member_name, wide)) {
    bool own = e.entry->host == 0 || e.entry->host == 11;
    uint32_t attributes = own ? e.entry->attributes : 0;
    if (make_folder(e.member_name, wide, true, attributes) != FileResult::Done) {
      make_path(e.member_name, wide, true);
      if (make_folder(e.member_name, wide, true, attributes) != FileResult::Done) {
        report(MsgCannotCreateFolder, e.display_name);
        return;
      }
    }
  }
  CalendarTime mtime;
  mtime.from_dos(local_date_time());
  set_path_times(e.member_name, wide, &mtime, nullptr, nullptr);
  pattern_add(&walk->folders, e.member_name, wide);
  if (walk->folder_count == walk->folder_capacity) {
    uint32_t next = walk->folder_capacity + walk->folder_capacity / 4 + 32;
    uint32_t* grown = static_cast<uint32_t*>(mem_realloc(walk->folder_times, next * sizeof(uint32_t)));
    if (!grown) fatal_no_memory();
    walk->folder_times = grown;
    walk->folder_capacity = next;
  }
  walk->folder_times[walk->folder_count++] = local_date_time();
}

void apply_folder_times(WalkData* walk) {
  pattern_rewind(&walk->folders);
  const char* name;
  const wchar16* wide;
  for (uint32_t i = 0; i < walk->folder_count && pattern_next(&walk->folders, &name, &wide); ++i) {
    CalendarTime mtime;
    mtime.from_dos(walk->folder_times[i]);
    set_path_times(name, wide, &mtime, nullptr, nullptr);
  }
}

ExistingFile check_existing_file(const char* name, const wchar16* name_wide) {
  wchar16 wide[NameCapacity];
  wide[0] = 0;
  if (name_wide) {
    wstr_copy_n(wide, name_wide, NameCapacity - 1);
    wide[NameCapacity - 1] = 0;
    wide_slashes_to_backslashes(wide, nullptr, NameCapacity);
  }
  DirEntry found;
  if (!find_entry(name, wide, &found)) return ExistingFile::Absent;
  return found.mtime.to_dos() < local_date_time() ? ExistingFile::Older : ExistingFile::NotOlder;
}

enum class Decision : uint32_t { Extract, Skip, Cancel };

// The existence decision with the update and freshen rules and the replace question.
static Decision decide_existing() {
  EngineState& e = engine_state;
  bool renamed = false;
  for (uint32_t round = 0; round < AskLimit; ++round) {
    ExistingFile existing = check_existing_file(e.member_name, e.wide_name);
    if (existing == ExistingFile::Absent) return engine_options.freshen && !renamed ? Decision::Skip : Decision::Extract;
    if (existing == ExistingFile::NotOlder && (engine_options.update || engine_options.freshen) && !renamed) return Decision::Skip;
    char buffer[NameCapacity];
    str_copy_safe(buffer, e.display_name, NameCapacity);
    char answer = 0;
    if (frontend.ask_replace)
      frontend.ask_replace(&answer, buffer, static_cast<uint64_t>(e.member_size), local_date_time());
    switch (answer) {
      case ReplaceYes:
        return Decision::Extract;
      case ReplaceNo:
        return Decision::Skip;
      case ReplaceCancel:
        return Decision::Cancel;
      case ReplaceRename: {
        if (!settle_renamed_name(buffer)) break;  // an empty new name cannot be used: ask again
        str_copy(e.member_name, buffer);
        str_copy(e.display_name, buffer);
        e.wide_name[0] = 0;
        renamed = true;
        break;
      }
      case 0:
        // The question could not be asked at all: keep the existing file.
        return Decision::Skip;
      default:
        break;
    }
  }
  return Decision::Skip;
}

bool open_output_file() {
  EngineState& e = engine_state;
  const wchar16* wide = e.wide_name;
  uint32_t attributes = get_attributes(e.member_name, wide);
  if (attributes != InvalidAttributes) {
    if (!is_plain_attributes(attributes)) set_attributes(e.member_name, wide, 0);
    if (!delete_file(e.member_name, wide)) return false;
  }
  e.output_file = stream_open(e.member_name, wide, "wb", false);
  return e.output_file != nullptr;
}

EngineStatus write_output(const uint8_t* data, uint32_t n) {
  EngineState& e = engine_state;
  e.running_crc = crc32_update(e.running_crc, data, n);
  if (n == 0) return Ok;
  if (e.write_failed) return WriteFailed;
  if (stream_write(data, 1, n, e.output_file) != n) {
    report_write_error(e.member_name);
    e.write_failed = true;
    return WriteFailed;
  }
  return Ok;
}

void finish_output_file() {
  EngineState& e = engine_state;
  stream_close(e.output_file);
  e.output_file = nullptr;
  set_file_mtime(e.member_name, e.wide_name, local_date_time());
  set_attributes(e.member_name, e.wide_name, e.entry->attributes & 0x7F);
}

void discard_output_file() {
  EngineState& e = engine_state;
  if (!e.output_file) return;
  stream_close(e.output_file);
  e.output_file = nullptr;
  set_attributes(e.member_name, e.wide_name, 0);
  delete_file(e.member_name, e.wide_name);
}

static void stored_copy() {
  EngineState& e = engine_state;
  uint8_t* window = e.output_window;
  uint32_t fill = 0;
  uint64_t done = 0;
  while (!e.write_failed) {
    int32_t b = input_get_byte();
    if (b < 0) break;
    window[fill++] = static_cast<uint8_t>(b);
    if (fill == OutputWindowSize) {
      done += fill;
      on_progress(done, static_cast<uint64_t>(e.member_size), e.entry->header_offset + done,
                  static_cast<uint64_t>(e.archive_size));
      pump_one_message();
      if (stop_state != StopRunning) break;
      write_output(window, fill);
      fill = 0;
    }
  }
  write_output(window, fill);
}

// The decoder's refill: the next run comes through the byte reader's slow path, which confines it
// to the member and decrypts it.
static bool refill_from_input(InflateSource* source) {
  EngineState& e = engine_state;
  e.bytes_left = 0;
  if (input_next_byte() < 0) return false;
  source->next = e.read_pos - 1;
  source->end = e.read_pos + e.bytes_left;
  e.read_pos = const_cast<uint8_t*>(source->end);
  e.bytes_left = 0;
  return true;
}

static InflateResult inflate_write(void*, const uint8_t* data, uint32_t size) {
  return write_output(data, size) == Ok ? InflateOk : InflateWriteFailed;
}

// Between blocks: a stop request ends the member, else the progress is shown (which pumps messages).
static bool inflate_progress(void*, uint64_t taken) {
  EngineState& e = engine_state;
  if (stop_state != StopRunning) return false;
  on_progress(taken, e.local.compressed_size, e.entry->header_offset + taken, static_cast<uint64_t>(e.archive_size));
  return true;
}

static InflateResult run_decoder(bool deflate64) {
  EngineState& e = engine_state;
  Inflater& d = e.inflater;
  d.output_window = e.output_window;
  d.input.next = e.read_pos;
  d.input.end = e.read_pos + (e.bytes_left > 0 ? e.bytes_left : 0);
  d.input.refill = refill_from_input;
  d.input.context = nullptr;
  d.write_output = inflate_write;
  d.write_context = nullptr;
  d.progress = inflate_progress;
  d.progress_context = nullptr;
  // Everything before input.next counts as handed out.
  e.read_pos = const_cast<uint8_t*>(d.input.end);
  e.bytes_left = 0;
  InflateResult r = inflater_run(&d, deflate64);
  e.read_pos = const_cast<uint8_t*>(d.input.next);
  e.bytes_left = d.input.end - d.input.next;
  return r;
}

// Cuts the output back to what was written, dropping a pre-sized tail.
static void end_output_here() {
  EngineState& e = engine_state;
  sys_set_end_of_file(stream_handle(e.output_file));
}

EngineStatus extract_member() {
  EngineState& e = engine_state;
  e.running_crc = 0xFFFFFFFFu;
  EngineStatus status = Ok;
  if (!open_output_file()) {
    make_path(e.member_name, e.wide_name, true);
    if (!open_output_file()) {
      report_create_error(e.member_name);
      return CreateFailed;
    }
  }
  bool presized = false;
  if (e.member_bytes_left > e.member_size / 2048 &&
      (e.member_size <= PresizeLimit || e.volume_file->length() > e.member_bytes_left)) {
    int32_t size = static_cast<int32_t>(static_cast<uint32_t>(e.member_size));
    if (size > 0 && stream_seek(e.output_file, size, SeekOrigin::Begin) == FileResult::Done) {
      end_output_here();
      presized = true;
    }
    stream_seek(e.output_file, 0, SeekOrigin::Begin);
  }
  input_limit_to_member();
  uint16_t method = e.local.method;
  if (method == 0) {
    stored_copy();
  } else if (method == 8 || method == 9) {
    InflateResult r = run_decoder(method == 9);
    if (r == InflateNoMemory) {
      status = NoMemoryDecoder;
    } else if (r != InflateOk) {
      status = DataError;
    }
  } else {
    report(MsgUnknownMethod, e.display_name);
    input_release_limit();
    discard_output_file();
    return Warning;
  }
  bool remove = stop_state != StopRunning;
  if (e.write_failed) {
    remove = true;
    status = WriteFailed;
  }
  if (status == NoMemoryDecoder) report_no_memory();
  bool check_crc = !(e.aes.aes && !e.aes.ae1);
  bool damaged = check_crc && ~e.running_crc != e.local.crc;
  // An AES member also needs its authentication code; without a CRC (AE-2) a decoder failure is
  // known only from its status.
  if (e.aes.aes && !remove && (status != Ok || !aes_member_authentic())) damaged = true;
  if (damaged) {
    if (status <= DataError)
      report((e.entry->flags & EntryEncrypted) ? MsgCrcEncrypted : MsgCrcFailed, e.display_name);
    remove = true;
    raise_status(&status, DataError);
  }
  // Also after a clean run: a stream that ended before the pre-sized length must not leave the
  // zero tail in the file.
  if (status != Ok || presized) end_output_here();
  if (remove) {
    discard_output_file();
  } else {
    finish_output_file();
  }
  input_release_limit();
  return status;
}

MemberOutcome handle_member(WalkData* walk, const char* stored_name, bool first_member) {
  EngineState& e = engine_state;
  if (!seek_local_header(e.entry, first_member, &walk->status, &walk->saved_prefix))
    return MemberOutcome::NextMember;
  EngineStatus r = read_local_header();
  if (r != Ok) {
    report_error(message_text(MsgArchiveCorrupt));
    walk->status = r;
    return MemberOutcome::NextMember;
  }
  r = read_header_field(e.local.name_length, FieldKind::Name, e.local.flags, HeaderKind::Local);
  if (r != Ok) {
    raise_status(&walk->status, r);
    if (r > Warning) {
      report(MsgFileHeaderCorrupt, e.member_name);
      return MemberOutcome::NextMember;
    }
  }
  r = read_header_field(e.local.extra_length, FieldKind::Extra, e.local.flags, HeaderKind::Local);
  if (r != Ok) {
    raise_status(&walk->status, r);
    if (r > Warning) {
      report(MsgFileHeaderCorrupt, e.member_name);
      return MemberOutcome::NextMember;
    }
  }
  parse_aes_field(e.extra, e.extra_length, &e.local.method, &e.aes);
  bool folder = settle_names(stored_name);
  if (!on_member_start(e.display_name)) return MemberOutcome::EndOfBatch;
  if (member_name_escapes(e.member_name, e.wide_name)) {
    report_create_error(e.display_name);
    raise_status(&walk->status, CreateFailed);
    return MemberOutcome::NextMember;
  }
  if (folder) {
    handle_folder(walk);
    return MemberOutcome::NextMember;
  }
  if (e.aes.aes && !aes_header_size()) {
    // A strength without a key length: the data cannot be decrypted.
    report(MsgUnknownMethod, e.display_name);
    raise_status(&walk->status, Warning);
    return MemberOutcome::NextMember;
  }
  // AES data are encrypted whatever general purpose bit 0 says.
  if (e.aes.aes) e.entry->flags |= EntryEncrypted;
  switch (decide_existing()) {
    case Decision::Skip:
      return MemberOutcome::NextMember;
    case Decision::Cancel:
      return MemberOutcome::EndOfBatch;
    case Decision::Extract:
      break;
  }
  if (e.entry->flags & EntryEncrypted) {
    r = check_password();
    if (r != Ok) {
      if (r == Warning) {
        ++walk->wrong_password;
      } else {
        raise_status(&walk->status, r);
      }
      report(MsgWrongPassword, e.display_name);
      return MemberOutcome::NextMember;
    }
  }
  e.write_failed = false;
  r = extract_member();
  raise_status(&walk->status, r);
  if (e.write_failed) return MemberOutcome::EndOfRun;
  return MemberOutcome::NextMember;
}
