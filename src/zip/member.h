// One member of a batch: its local header, its output name, the announcement, the existence
// decision, the password, the data (stored copy or decoder) into its output file with the CRC
// check, and its time and attributes. Names are relative: files and folders are created relative
// to the current directory, which the caller has made the destination; their rules are
// zip/member_name.h.
#pragma once

#include <stdint.h>

#include "zip/walk.h"

enum class MemberOutcome : uint32_t { NextMember, EndOfBatch, EndOfRun };

MemberOutcome handle_member(WalkData* walk, const char* stored_name, bool first_member);
void handle_folder(WalkData* walk);
void apply_folder_times(WalkData* walk);
// -1 absent; 0 exists and is older than the member; 1 exists and is not older.
int32_t check_existing_file(const char* name, const wchar16* name_wide);
int32_t extract_member();  // EngineStatus 0, 1, 2, 6, 50 or 52
int32_t open_output_file();  // 0 created, 1 failed
int32_t write_output(const uint8_t* data, uint32_t n);  // 0, or 50 once a write fell short
void finish_output_file();
// The output file of a member that is being written when the run is abandoned: closed and deleted.
void discard_output_file();
