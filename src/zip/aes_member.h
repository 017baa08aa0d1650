// Members encrypted with AES (the AES extra field, zip_records.h). Their data begin with the salt
// and the 2-byte password verifier, which the password step reads in place of the traditional
// 12-byte header, and end with the 10-byte authentication code, which is not member data: once
// the header is read, the member's data count leaves the code out, and aes_member_authentic reads
// it after the data. Every refill of the member's data is decrypted by decrypt_member_bytes.
#pragma once

#include <stdint.h>

// Salt and verifier of the current AES member; 0 for a strength that has no key length.
uint32_t aes_header_size();
// Takes the code off the data still to come, right after the header was read.
void aes_reserve_code();
// True when the password's verifier matches: the AES state is ready and the member bytes already
// in the buffer are decrypted.
bool test_aes_password(const uint8_t* header, const char* password);
// Decrypts member bytes in place with the cipher of the current member (AES or traditional).
void decrypt_member_bytes(uint8_t* data, int64_t n);
// After the member's data, with the input confined to the member: passes over data the decoder
// left unread (they count for the code), reads the code that follows and compares it. The input
// stays confined, now to nothing, and its release leaves it after the code.
bool aes_member_authentic();
