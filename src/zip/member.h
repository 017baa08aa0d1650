// One member of a batch: its local header, its output name, the announcement, the existence
// decision, the password, the data (stored copy or decoder) into its output file with the CRC
// check, and its time and attributes. Names are relative: files and folders are created relative
// to the current directory, which the caller has made the destination; their rules are
// zip/member_name.h.
#pragma once

#include <stdint.h>

#include "zip/engine_status.h"
#include "zip/walk.h"

enum class MemberOutcome : uint32_t { NextMember, EndOfBatch, EndOfRun };

MemberOutcome handle_member(WalkData* walk, const char* stored_name, bool first_member);
void handle_folder(WalkData* walk);
void apply_folder_times(WalkData* walk);
enum class ExistingFile : uint32_t { Absent, Older, NotOlder };  // than the member
ExistingFile check_existing_file(const char* name, const wchar16* name_wide);
// Ok, Warning, DataError, NoMemoryDecoder, WriteFailed or CreateFailed.
EngineStatus extract_member();
bool open_output_file();  // true when created
EngineStatus write_output(const uint8_t* data, uint32_t n);  // Ok, or WriteFailed once a write fell short
EngineStatus finish_output_file();  // Ok, or CreateFailed when the new file could not replace the old
// The output file of a member that is being written when the run is abandoned: closed and deleted.
void discard_output_file();
