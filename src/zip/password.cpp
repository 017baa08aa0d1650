#include "zip/password.h"

#include "codec/zip_crypto.h"
#include "platform/mem.h"
#include "platform/str.h"
#include "platform/sys.h"
#include "zip/aes_member.h"
#include "zip/archive_input.h"
#include "zip/engine_state.h"
#include "zip/frontend.h"

bool test_password(const uint8_t* header, const char* password) {
  EngineState& e = engine_state;
  // With a data descriptor the CRC was not known when the header was written, so the check byte
  // is the high byte of the modification time instead.
  uint8_t check = (e.entry->flags & EntryDataDescriptor) ? static_cast<uint8_t>(e.local.mod_time >> 8)
                                                         : static_cast<uint8_t>(e.local.crc >> 24);
  if (!crypt_header_matches(&e.keys, header, password, check)) return false;
  int64_t n = e.bytes_left < e.member_bytes_left ? e.bytes_left : e.member_bytes_left;
  if (n > 0) crypt_decode_run(&e.keys, e.read_pos, n);
  return true;
}

// The test of the member's cipher: the traditional check byte or the AES verifier.
static bool test_form(const uint8_t* header, const char* password) {
  return engine_state.aes.aes ? test_aes_password(header, password) : test_password(header, password);
}

// A copy of the password converted by `convert`; false when it cannot be made. A conversion that
// changes nothing is not tested again (for AES each test is a key derivation).
static bool test_converted(const uint8_t* header, bool (*convert)(const char*, char*, uint32_t)) {
  const char* password = engine_state.password_buffer;
  uint32_t length = str_length(password);
  char* copy = static_cast<char*>(mem_alloc(length + 1));
  if (!copy) return false;
  convert(password, copy, length);
  copy[length] = 0;
  bool r = str_equal(copy, password) != 0 && test_form(header, copy);
  mem_set(copy, 0, length + 1);
  mem_free(copy);
  return r;
}

bool test_password_forms(const uint8_t* header) {
  return test_form(header, engine_state.password_buffer) || test_converted(header, sys_ansi_to_oem) ||
         test_converted(header, sys_oem_to_ansi);
}

bool engine_password_prompt(char* buffer, uint32_t size) {
  buffer[0] = 0;
  uint32_t capacity = size > 128 ? 128 : size;
  bool given = frontend.ask_password &&
               frontend.ask_password(1, engine_state.display_name, buffer, capacity);
  buffer[size - 1] = 0;
  return given && buffer[0];
}

static EngineStatus ask_and_test(const uint8_t* header) {
  EngineState& e = engine_state;
  bool given = e.password_prompt(e.password_buffer, PasswordBufferSize);
  if (!given) e.password_buffer[0] = 0;
  if (test_password_forms(header)) return Ok;
  if (!given) e.password_fixed = true;
  return Warning;
}

EngineStatus check_password() {
  EngineState& e = engine_state;
  // An AES member has its salt and password verifier in place of the 12-byte header.
  static_assert(uint32_t{ZipAesMaxHeader} >= uint32_t{EncryptionHeaderSize}, "room for either header");
  uint8_t header[ZipAesMaxHeader];
  uint32_t header_size = e.aes.aes ? aes_header_size() : EncryptionHeaderSize;
  e.entry->flags &= ~static_cast<uint32_t>(EntryEncrypted);
  input_limit_to_member();
  for (uint32_t i = 0; i < header_size; ++i) {
    int32_t b = input_get_byte();
    header[i] = static_cast<uint8_t>(b < 0 ? 0xFF : b);
  }
  input_release_limit();
  e.entry->flags |= EntryEncrypted;
  if (e.aes.aes) aes_reserve_code();
  if (e.password_buffer) {
    if (test_password_forms(header)) return Ok;
    if (e.password_fixed) return Warning;
    return ask_and_test(header);
  }
  e.password_buffer = static_cast<char*>(mem_alloc(PasswordBufferSize));
  if (!e.password_buffer) return NoMemoryPassword;
  mem_set(e.password_buffer, 0, PasswordBufferSize);
  return ask_and_test(header);
}
