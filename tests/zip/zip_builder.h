// Small ZIP archives built in memory for the engine tests: stored members with any name, flags,
// host, attributes, CRC and extra field, optionally encrypted with the traditional cipher.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "codec/crc32.h"
#include "codec/zip_aes.h"
#include "codec/zip_crypto.h"

// One member as a test describes it; build_zip copies what it must change, so the same value can
// be built again.
struct TestMember {
  std::string name;
  std::string data;
  uint16_t method = 0;
  uint16_t flags = 0;
  uint8_t host = 3;
  uint32_t external = 0;
  // Makes `crc` go into the headers in place of the computed one, zero included, so a test can
  // store a wrong checksum.
  bool crc_override = false;
  uint32_t crc = 0;
  std::string extra;
  std::string password;  // non-empty: encrypted (flag bit 0 set)
  std::string packed;    // non-empty: the compressed form of data, stored as the member's data
  // AES (with password): strength 1..3 (0 none), vendor version 1 (AE-1) or 2 (AE-2, CRC field 0);
  // `method` is then the real method inside the AES field.
  uint8_t aes_strength = 0;
  uint16_t aes_version = 2;
  uint32_t dos_time = (21u << 25) | (2u << 21) | (3u << 16) | (4u << 11) | (5u << 5) | 3u;  // 2001-02-03 04:05:06
};

// Little-endian, as ZIP requires: 0x1234 becomes 34 12. Bits above the low 16 are dropped.
inline void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

inline uint32_t test_crc(const std::string& d) {
  // The CRC register starts as all ones and is inverted at the end, so empty data gives 0.
  return ~crc32_update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(d.data()), static_cast<uint32_t>(d.size()));
}

// `prefix` stands in front of the ZIP data; the offsets count from the ZIP data (not adjusted).
inline std::string build_zip(const std::vector<TestMember>& members, const std::string& prefix = "") {
  // `central` collects the directory records while `out` grows, because the directory must follow
  // the last member.
  std::string out = prefix, central;
  for (const TestMember& m : members) {
    uint32_t crc = m.crc_override ? m.crc : test_crc(m.data);
    uint16_t flags = m.flags;
    std::string body = m.packed.empty() ? m.data : m.packed;
    uint16_t method = m.method;
    std::string extra = m.extra;
    if (m.aes_strength) {
      flags |= 1;
      method = 99;
      // Header id 0x9901 and a payload of 7 bytes: version 2, "AE" 2, strength 1, real method 2.
      // The explicit length keeps the zero byte, at which a plain literal would end.
      extra += std::string("\x01\x99\x07\x00", 4);
      put16(extra, m.aes_version);
      extra += "AE";
      extra += static_cast<char>(m.aes_strength);
      put16(extra, m.method);
      // AE-2 leaves the CRC field zero and relies on the authentication code; an overridden CRC
      // still gets through.
      if (m.aes_version == 2 && !m.crc_override) crc = 0;
      uint8_t salt[16];
      // The salt depends only on the name's length, so archives are repeatable: a 5-character name
      // gives 65, 94, 123 and so on.
      for (int i = 0; i < 16; ++i) salt[i] = static_cast<uint8_t>(m.name.size() * 13 + i * 29);
      uint8_t verifier[ZipAesVerifierSize];
      ZipAes aes;
      zip_aes_derive(&aes, m.aes_strength, m.password.c_str(), salt, verifier);
      std::string enc(reinterpret_cast<const char*>(salt), zip_aes_salt_size(m.aes_strength));
      enc.append(reinterpret_cast<const char*>(verifier), sizeof verifier);
      std::string data = body;
      // Encrypts the copy in place. This must come before zip_aes_code, since the code
      // authenticates the encrypted bytes.
      zip_aes_encrypt(&aes, reinterpret_cast<uint8_t*>(&data[0]), static_cast<uint32_t>(data.size()));
      uint8_t code[ZipAesCodeSize];
      zip_aes_code(&aes, code);
      body = enc + data + std::string(reinterpret_cast<const char*>(code), sizeof code);
    } else if (!m.password.empty()) {
      flags |= 1;
      ZipCryptKeys keys;
      keys_reset(&keys, m.password.c_str());
      std::string enc;
      // Eleven filler bytes and the check byte form the 12-byte encryption header. Each byte
      // advances the keys, so header and data must be encrypted in this order.
      for (int i = 0; i < 11; ++i) enc += static_cast<char>(crypt_encode_byte(&keys, static_cast<uint8_t>(i * 7 + 1)));
      // A reader tests the password against this byte: the CRC's top byte, or with flag bit 3 the
      // high byte of the DOS time, 0x20 for the default 04:05:06.
      uint8_t check = (flags & 8) ? static_cast<uint8_t>((m.dos_time & 0xFFFF) >> 8) : static_cast<uint8_t>(crc >> 24);
      enc += static_cast<char>(crypt_encode_byte(&keys, check));
      for (char c : body) enc += static_cast<char>(crypt_encode_byte(&keys, static_cast<uint8_t>(c)));
      body = enc;
    }
    uint32_t offset = static_cast<uint32_t>(out.size() - prefix.size());
    std::string local = "PK\x03\x04";
    put16(local, 20);
    put16(local, flags);
    put16(local, method);
    put32(local, m.dos_time);
    put32(local, crc);
    // The stored size includes the salt, verifier and code, or the 12-byte header; the next field
    // is the plain size, even for packed data.
    put32(local, static_cast<uint32_t>(body.size()));
    put32(local, static_cast<uint32_t>(m.data.size()));
    put16(local, static_cast<uint32_t>(m.name.size()));
    put16(local, static_cast<uint32_t>(extra.size()));
    out += local + m.name + extra + body;
    std::string c = "PK\x01\x02";
    c += static_cast<char>(20);
    c += static_cast<char>(m.host);
    put16(c, 20);
    put16(c, flags);
    put16(c, method);
    put32(c, m.dos_time);
    put32(c, crc);
    put32(c, static_cast<uint32_t>(body.size()));
    put32(c, static_cast<uint32_t>(m.data.size()));
    put16(c, static_cast<uint32_t>(m.name.size()));
    put16(c, static_cast<uint32_t>(extra.size()));
    put16(c, 0);
    put16(c, 0);
    put16(c, 0);
    put32(c, m.external);
    put32(c, offset);
    central += c + m.name + extra;
  }
  // Taken before the directory is appended, so it is where the directory starts, without the
  // prefix.
  uint32_t cd_offset = static_cast<uint32_t>(out.size() - prefix.size());
  out += central;
  std::string end = "PK\x05\x06";
  put16(end, 0);
  put16(end, 0);
  put16(end, static_cast<uint32_t>(members.size()));
  put16(end, static_cast<uint32_t>(members.size()));
  put32(end, static_cast<uint32_t>(central.size()));
  put32(end, cd_offset);
  put16(end, 0);
  return out + end;
}
