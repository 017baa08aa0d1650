// Names of temporary mode: the numbered folders under the user's temporary path, the test that a
// current directory is one of them, and the question of the TempMode command.
#pragma once

#include <stdint.h>

#include "platform/path.h"

enum : uint32_t {
  TempQuestionSize = 2049,  // 2,048 characters
  TempCaptionSize = 512,    // 511 characters
};

// "<temp path>[\]KivSFX<number>" into `out` (PathCapacity bytes). False when it would not fit.
bool temp_folder_name(const char* temp_path, uint32_t number, char* out);
// The first name from `first` on for which no file or folder exists; its number, or -1 (with
// `out` empty) when no name fits.
int64_t first_free_temp_folder(const char* temp_path, uint32_t first, char* out);
// Whether the last component of `path` begins with "KivSFX" (case ignored, in the user's locale).
bool is_temp_folder_path(const char* path);

// The question and caption of a TempMode value: "question,caption" (the value's first two fields,
// already split), or "question@caption" when the value has no comma, or the question alone. The
// question has "\\" and "\n" unescaped and is cut to 2,048 characters, the caption to 511.
void temp_mode_question(const char* value, const char* first_field, const char* second_field, char* question,
                        char* caption);
