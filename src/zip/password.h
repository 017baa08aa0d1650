// The password step of an encrypted member: the 12-byte encryption header is read (undecrypted),
// the run's password is tested in three text forms, and the prompt is asked when no password of
// this run opens the member. On success the member bytes already buffered are decrypted and the
// keys are left for the archive input, which decrypts every later refill.
#pragma once

#include <stdint.h>

// 0 correct (buffered member bytes decrypted), -1 wrong.
int32_t test_password(const uint8_t* header, const char* password);
// The password as typed, its OEM form and its OEM-to-ANSI form: 0 when one of them is correct.
int32_t test_password_forms(const uint8_t* header);
// 0 go on; 1 wrong or no password; 5 the password buffer cannot be allocated.
int32_t check_password();
// The engine's password callback: asks the front end (mode 1, capacity 128). 0 with a non-empty
// password in `buffer`, -2 otherwise.
int32_t engine_password_prompt(void* state, int32_t* counter, char* buffer, uint32_t size, const char* archive_path,
                               const char* member_name);
