// The password step of an encrypted member: the 12-byte encryption header is read (undecrypted),
// the run's password is tested in three text forms, and the prompt is asked when no password of
// this run opens the member. On success the member bytes already buffered are decrypted and the
// keys are left for the archive input, which decrypts every later refill.
#pragma once

#include <stdint.h>

#include "zip/engine_status.h"

// True when correct (the buffered member bytes are then decrypted).
bool test_password(const uint8_t* header, const char* password);
// The password as typed, its OEM form and its OEM-to-ANSI form: true when one of them is correct.
bool test_password_forms(const uint8_t* header);
// Ok: go on; Warning: wrong or no password (the member is passed over and counted);
// NoMemoryPassword: the password buffer cannot be allocated.
EngineStatus check_password();
// The engine's password callback: asks the front end (mode 1, capacity 128) about the current
// member. True with a non-empty password in `buffer`.
bool engine_password_prompt(char* buffer, uint32_t size);
