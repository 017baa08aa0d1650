/*
 * Turns central and local headers into the current ArchiveEntry and the counts that drive reading
 * the member. For a central header the fixed part comes first, then read_header_field for each
 * variable field in stored order; accept_entry has to follow the extra field, whose Zip64 values
 * may change what it copies. For a local header, read_local_header sets the member's counts and
 * the extra field may replace them. The input position is shared, so each step starts where the
 * last one stopped.
 */
#include "zip/header_reader.h"

#include "platform/dbcs.h"
#include "platform/mem.h"
#include "platform/message_text.h"
#include "platform/str.h"
#include "platform/sys.h"
#include "res/message_ids.h"
#include "zip/archive_input.h"
#include "zip/info_log.h"

EngineStatus read_central_header() {
  EngineState& e = engine_state;
  uint8_t fixed[CentralHeaderFixed];
  if (input_read(fixed, CentralHeaderFixed) != CentralHeaderFixed) return UnexpectedEnd;
  parse_central_header(fixed, &e.central);
  ArchiveEntry* entry = e.entry;
  entry->host = e.central.made_by_host > 18 ? 18 : e.central.made_by_host;
  entry->disk = e.central.disk_start;
  uint32_t h = entry->host;
  // Bit 0x08 counts as a volume label only for these four host values. convert_name needs the
  // flag, so it is set before the name is read.
  bool label = (e.central.external_attributes & 0x08) && (h == 0 || h == 5 || h == 6 || h == 11);
  entry->flags = label ? static_cast<uint32_t>(EntryVolumeLabel) : 0u;
  return Ok;
}

EngineStatus read_local_header() {
  EngineState& e = engine_state;
  uint8_t fixed[LocalHeaderFixed];
  if (input_read(fixed, LocalHeaderFixed) != LocalHeaderFixed) return UnexpectedEnd;
  parse_local_header(fixed, &e.local);
  // The local header's own values are not used here, so accept_entry must have filled the entry
  // before.
  if (e.local.flags & GpDataDescriptor) {
    e.local.crc = e.entry->crc;
    e.local.compressed_size = e.entry->compressed_size;
    e.local.uncompressed_size = e.entry->uncompressed_size;
  }
  e.member_bytes_left = static_cast<int64_t>(e.local.compressed_size);
  e.member_size = static_cast<int64_t>(e.local.uncompressed_size);
  return Ok;
}

static void convert_name(uint16_t flags) {
  EngineState& e = engine_state;
  char* name = e.member_name;
  if (!(flags & GpUtf8) && name_is_oem(e.entry->host, e.central.made_by_version))
    sys_oem_to_ansi(name, name, str_length(name));
  // Stepping by whole characters compares only their first bytes, so the second half of a
  // double-byte character is not tested as a slash.
  for (char* p = name; *p; p = const_cast<char*>(dbcs_next_char(p))) {
    if (*p == '/') *p = '\\';
  }
  // A label stored as "MYBACKUP.001" becomes "MYBACKUP001"; the + 1 moves the terminator too.
  if ((e.entry->flags & EntryVolumeLabel) && str_length(name) > 8 && name[8] == '.')
    mem_move(name + 8, name + 9, str_length(name + 9) + 1);
  str_copy(e.display_name, name);
}

EngineStatus read_header_field(uint32_t length, FieldKind kind, uint16_t flags, HeaderKind header) {
  EngineState& e = engine_state;
  if (length == 0) {
    if (kind == FieldKind::Name) {
      e.member_name[0] = 0;
      e.display_name[0] = 0;
    } else if (kind == FieldKind::Extra) {
      mem_free(e.extra);
      e.extra = nullptr;
      e.extra_length = 0;
    }
    return Ok;
  }
  switch (kind) {
    case FieldKind::Comment:
      input_seek(add_wrapping(input_position(), length));
      return Ok;
    case FieldKind::Extra: {
      mem_free(e.extra);
      e.extra_length = 0;
      e.extra = static_cast<uint8_t*>(mem_alloc(length));
      // Without memory the field is passed over and the sizes of the fixed header stay in force;
      // extra is null and its length 0.
      if (!e.extra) {
        input_seek(add_wrapping(input_position(), length));
        return Ok;
      }
      if (input_read(e.extra, length) != length) return UnexpectedEnd;
      e.extra_length = length;
      if (header == HeaderKind::Central) {
        parse_zip64_central(e.extra, length, &e.central);
      } else if (!(e.local.flags & GpDataDescriptor)) {
        parse_zip64_local(e.extra, length, &e.local.uncompressed_size, &e.local.compressed_size);
        // The counts came from the fixed header, so they are taken again after the Zip64 sizes.
        e.member_bytes_left = static_cast<int64_t>(e.local.compressed_size);
        e.member_size = static_cast<int64_t>(e.local.uncompressed_size);
      }
      return Ok;
    }
    case FieldKind::Name: {
      // A 1,500-byte name keeps 1,023 bytes and the other 477 are skipped, so that the next field
      // is read from its own start.
      uint32_t keep = length < NameCapacity - 1 ? length : NameCapacity - 1;
      if (input_read(reinterpret_cast<uint8_t*>(e.member_name), keep) != keep) {
        e.member_name[0] = 0;
        e.display_name[0] = 0;
        return UnexpectedEnd;
      }
      e.member_name[keep] = 0;
      EngineStatus result = Ok;
      if (keep < length) {
        input_seek(add_wrapping(input_position(), length - keep));
        result = Warning;
      }
      convert_name(flags);
      return result;
    }
  }
  return Ok;
}

void entry_attributes() {
  EngineState& e = engine_state;
  e.entry->attributes = attributes_for_entry(e.central.made_by_host, e.central.external_attributes, e.member_name);
}

bool accept_entry() {
  EngineState& e = engine_state;
  ArchiveEntry* entry = e.entry;
  entry->flags &= EntryVolumeLabel;
  if (e.central.flags & GpEncrypted) entry->flags |= EntryEncrypted;
  if (e.central.flags & GpDataDescriptor) entry->flags |= EntryDataDescriptor;
  entry->crc = e.central.crc;
  entry->compressed_size = e.central.compressed_size;
  entry->uncompressed_size = e.central.uncompressed_size;
  // On refusal, attributes and header_offset are not set for this member, so they hold only after
  // a true result.
  if (entry_is_refused(e.central.needed_host, e.central.needed_version, e.central.method)) {
    report_error(message_text(MsgUnknownMethod), e.display_name);
    return false;
  }
  entry_attributes();
  entry->header_offset = e.central.header_offset;
  return true;
}
