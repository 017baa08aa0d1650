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
#include "platform/sys.h"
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

static_assert(static_cast<uint32_t>(MemberNameCapacity) == static_cast<uint32_t>(NameCapacity),
              "the name rules fill the engine's name buffers");

enum : uint32_t {
  PresizeLimit = 100000000,
  // Smaller members are written in a few calls anyway: reserving their length first would only add
  // two seeks and two end-of-file calls.
  PresizeMinimum = 1 << 20,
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

// Set by decide_existing when the member's file was found absent, so that open_output_file need not
// look again.
static bool known_absent;

ExistingFile check_existing_file(const char* name, const wchar16* name_wide) {
  wchar16 wide[NameCapacity];
  wide[0] = 0;
  if (name_wide) {
    wstr_copy_n(wide, name_wide, NameCapacity - 1);
    wide[NameCapacity - 1] = 0;
    wide_slashes_to_backslashes(wide, nullptr, NameCapacity);
  }
  // A new file is told by one attributes call; the directory search (a find and its close) is
  // needed only for the time of a file that is there, or when the attributes cannot say.
  if (get_attributes(name, wide) == InvalidAttributes &&
      (sys_last_error() == SysErrorFileNotFound || sys_last_error() == SysErrorPathNotFound))
    return ExistingFile::Absent;
  DirEntry found;
  if (!find_entry(name, wide, &found)) return ExistingFile::Absent;
  return found.mtime.to_dos() < local_date_time() ? ExistingFile::Older : ExistingFile::NotOlder;
}

enum class Decision : uint32_t { Extract, Skip, Cancel };

// The existence decision with the update and freshen rules and the replace question.
static Decision decide_existing() {
  EngineState& e = engine_state;
  bool renamed = false;
  known_absent = false;
  for (uint32_t round = 0; round < AskLimit; ++round) {
    ExistingFile existing = check_existing_file(e.member_name, e.wide_name);
    known_absent = existing == ExistingFile::Absent;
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

// A free name for the new data beside the existing file: "__kiv_<n>.tmp" in the same folder (the
// reserved prefix, so that no member selected from the archive can have it). 8-bit and, when the
// member is addressed by its wide name, UTF-16.
static bool make_temp_name() {
  EngineState& e = engine_state;
  enum : uint32_t { TempNameRoom = 24, TempTries = 1000 };
  uint32_t folder = static_cast<uint32_t>(point_to_name(e.member_name) - e.member_name);
  uint32_t folder_wide = static_cast<uint32_t>(point_to_name_w(e.wide_name) - e.wide_name);
  if (folder + TempNameRoom > NameCapacity || folder_wide + TempNameRoom > NameCapacity) return false;
  for (uint32_t n = 0; n < TempTries; ++n) {
    char leaf[TempNameRoom];
    str_format(leaf, "__kiv_%u.tmp", n);
    mem_copy(e.temp_name, e.member_name, folder);
    str_copy(e.temp_name + folder, leaf);
    e.temp_wide[0] = 0;
    if (e.wide_name[0]) {
      mem_copy(e.temp_wide, e.wide_name, folder_wide * sizeof(wchar16));
      uint32_t i = 0;
      for (; leaf[i]; ++i) e.temp_wide[folder_wide + i] = static_cast<uint8_t>(leaf[i]);
      e.temp_wide[folder_wide + i] = 0;
    }
    if (get_attributes(e.temp_name, e.temp_wide) == InvalidAttributes) return true;
  }
  return false;
}

// The name the data of the current member are written under.
static const char* written_name() { return engine_state.replacing ? engine_state.temp_name : engine_state.member_name; }
static const wchar16* written_wide() {
  return engine_state.replacing ? engine_state.temp_wide : engine_state.wide_name;
}

bool open_output_file() {
  EngineState& e = engine_state;
  e.replacing = false;
  uint32_t attributes = known_absent ? InvalidAttributes : get_attributes(e.member_name, e.wide_name);
  if (attributes != InvalidAttributes) {
    // The existing file stays untouched until the new data are complete and checked: they go to
    // a temporary file in the same folder, which takes its place in finish_output_file.
    if (is_folder_attributes(attributes) || !make_temp_name()) return false;
    e.replacing = true;
  }
  e.output_file = stream_open(written_name(), written_wide(), "wb", false);
  if (!e.output_file) e.replacing = false;
  return e.output_file != nullptr;
}

EngineStatus write_output(const uint8_t* data, uint32_t n) {
  EngineState& e = engine_state;
  // Nothing beyond the declared size is written: a stream that produces more is corrupt, and
  // could otherwise fill the disk from a small archive.
  uint64_t declared = static_cast<uint64_t>(e.member_size);
  uint64_t room = declared > e.written ? declared - e.written : 0;
  bool over = n > room;
  if (over) n = static_cast<uint32_t>(room);
  e.running_crc = crc32_update(e.running_crc, data, n);
  e.written += n;
  if (n && e.write_failed) return WriteFailed;
  if (n && stream_write(data, 1, n, e.output_file) != n) {
    report_write_error(e.member_name);
    e.write_failed = true;
    return WriteFailed;
  }
  if (over) {
    e.overrun = true;
    return WriteFailed;  // ends the copy or the decoder; extract_member tells it from a full disk
  }
  return Ok;
}

EngineStatus finish_output_file() {
  EngineState& e = engine_state;
  // The time goes on through the handle that wrote the data (every write and end-of-file change is
  // done by now); only when that fails, by name.
  bool timed = set_handle_mtime(stream_handle(e.output_file), local_date_time());
  stream_close(e.output_file);
  e.output_file = nullptr;
  if (!timed) set_file_mtime(written_name(), written_wide(), local_date_time());
  bool replaced = e.replacing;
  if (e.replacing) {
    // Now the existing file gives way, with its read-only, hidden or system mark cleared first;
    // when it cannot, it keeps its content and its marks, and the new data go.
    e.replacing = false;
    uint32_t old = get_attributes(e.member_name, e.wide_name);
    bool marked = old != InvalidAttributes && !is_plain_attributes(old);
    if (marked) set_attributes(e.member_name, e.wide_name, 0);
    if (!replace_file(e.temp_name, e.temp_wide, e.member_name, e.wide_name)) {
      if (marked) set_attributes(e.member_name, e.wide_name, old);
      delete_file(e.temp_name, e.temp_wide);
      report_create_error(e.member_name);
      return CreateFailed;
    }
  }
  // A file made new has the archive mark alone; other attributes are set.
  uint32_t attributes = e.entry->attributes & 0x7F;
  if (replaced || attributes != AttrArchive) set_attributes(e.member_name, e.wide_name, attributes);
  return Ok;
}

void discard_output_file() {
  EngineState& e = engine_state;
  if (!e.output_file) return;
  stream_close(e.output_file);
  e.output_file = nullptr;
  set_attributes(written_name(), written_wide(), 0);
  delete_file(written_name(), written_wide());
  e.replacing = false;
}

static void stored_copy() {
  EngineState& e = engine_state;
  uint8_t* window = e.output_window;
  uint32_t fill = 0;
  uint64_t done = 0;
  while (!e.write_failed && !e.overrun) {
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
  if (!e.overrun) write_output(window, fill);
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

// Data that do not decode, or decode to more than declared: for an encrypted member the likely
// cause is the password, and the message says so as its CRC message does.
static MessageId damaged_message() {
  return (engine_state.entry->flags & EntryEncrypted) ? MsgCrcEncrypted : MsgDataCorrupt;
}

EngineStatus extract_member() {
  EngineState& e = engine_state;
  e.running_crc = 0xFFFFFFFFu;
  e.written = 0;
  e.overrun = false;
  EngineStatus status = Ok;
  if (!open_output_file()) {
    make_path(e.member_name, e.wide_name, true);
    if (!open_output_file()) {
      report_create_error(e.member_name);
      return CreateFailed;
    }
  }
  bool presized = false;
  // Sizes are unsigned (a Zip64 size with its top bit set is huge, not negative), and the file is
  // never made longer than its compressed data can give: stored data no longer than they are.
  uint64_t size = static_cast<uint64_t>(e.member_size);
  uint64_t left = e.member_bytes_left > 0 ? static_cast<uint64_t>(e.member_bytes_left) : 0;
  bool plausible = left > size / 2048 && (e.local.method != 0 || size <= left);
  if (plausible && size >= PresizeMinimum && size <= 0x7FFFFFFF &&
      (size <= PresizeLimit || static_cast<uint64_t>(e.volume_file->length()) > left)) {
    if (size > 0 && stream_seek(e.output_file, static_cast<int32_t>(size), SeekOrigin::Begin) == FileResult::Done) {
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
  bool said = false;
  if (e.write_failed) {
    remove = true;
    status = WriteFailed;
  } else if (e.overrun) {
    report(damaged_message(), e.display_name);
    said = true;
    remove = true;
    status = DataError;
  }
  if (status == NoMemoryDecoder) report_no_memory();
  bool check_crc = !(e.aes.aes && !e.aes.ae1);
  bool damaged = check_crc && ~e.running_crc != e.local.crc;
  // An AES member also needs its authentication code; without a CRC (AE-2) a decoder failure is
  // known only from its status.
  if (e.aes.aes && !remove && (status != Ok || !aes_member_authentic())) damaged = true;
  if (damaged) {
    if (status <= DataError && !said)
      report((e.entry->flags & EntryEncrypted) ? MsgCrcEncrypted : MsgCrcFailed, e.display_name);
    said = true;
    remove = true;
    raise_status(&status, DataError);
  }
  if (status == DataError && !said && stop_state == StopRunning) {
    // A decoder error whose output still matched the CRC (a stream cut after a full window, a
    // member with no data at all) must be said too, and its file goes.
    report(damaged_message(), e.display_name);
    remove = true;
  }
  // Also after a clean run: a stream that ended before the pre-sized length must not leave the
  // zero tail in the file.
  if (status != Ok || presized) end_output_here();
  if (remove) {
    discard_output_file();
  } else {
    raise_status(&status, finish_output_file());
  }
  input_release_limit();
  return status;
}

// Claims the bytes of the current member (positioned at its data) for it alone. False when they
// overlap a member reached before: central headers that share data would let a small archive
// write without end.
static bool claim_member_span(WalkData* walk) {
  EngineState& e = engine_state;
  uint64_t data = static_cast<uint64_t>(e.buffer_offset + (e.read_pos - e.input_buffer));
  uint64_t head = LocalHeaderFixed + 4 + static_cast<uint64_t>(e.local.name_length) + e.local.extra_length;
  uint64_t compressed = e.member_bytes_left > 0 ? static_cast<uint64_t>(e.member_bytes_left) : 0;
  MemberSpan span = {e.split_archive ? e.volume_index : 0, data > head ? data - head : 0, data + compressed};
  if (span.end < data) span.end = ~0ull;  // saturates
  auto before = [](const MemberSpan& a, const MemberSpan& b) {
    return a.volume < b.volume || (a.volume == b.volume && a.start < b.start);
  };
  uint32_t lo = 0, hi = walk->span_count;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (before(walk->spans[mid], span)) lo = mid + 1;
    else hi = mid;
  }
  if (lo > 0) {
    const MemberSpan& prev = walk->spans[lo - 1];
    if (prev.volume == span.volume && prev.end > span.start) return false;
  }
  if (lo < walk->span_count) {
    const MemberSpan& next = walk->spans[lo];
    if (next.volume == span.volume && next.start < span.end) return false;
  }
  if (walk->span_count == walk->span_capacity) {
    uint32_t grown = walk->span_capacity + walk->span_capacity / 4 + 32;
    MemberSpan* block = static_cast<MemberSpan*>(mem_realloc(walk->spans, grown * sizeof(MemberSpan)));
    if (!block) fatal_no_memory();
    walk->spans = block;
    walk->span_capacity = grown;
  }
  mem_move(walk->spans + lo + 1, walk->spans + lo, (walk->span_count - lo) * sizeof(MemberSpan));
  walk->spans[lo] = span;
  ++walk->span_count;
  return true;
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
  if (!claim_member_span(walk)) {
    report(MsgFileHeaderCorrupt, e.display_name);
    raise_status(&walk->status, BadArchive);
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
