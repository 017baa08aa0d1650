// AES-encrypted members through the whole engine: both versions, the three strengths, stored and
// Deflate data, the password question, wrong passwords, damaged data and authentication codes.
// The archives come from zip_builder.h; archives of other programs are in the sfxtool end-to-end
// tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exit_status.h"
#include "zip/frontend.h"
#include "platform/file_fixture.h"
#include "platform/str.h"
#include "read_whole_file.h"
#include "zip/info_log.h"
#include "zip/stop_state.h"
#include "zip/engine.h"
#include "zip/engine_state.h"
#include "zip/engine_status.h"
#include "zip/selection.h"
#include "zip_builder.h"

namespace {

std::vector<std::string> lines;
std::vector<std::string> password_answers;  // taken from the front; the last one repeats
int password_questions;

void record_line(bool error, const char* text) {
  if (error) lines.push_back(text);
}

bool scripted_password(int32_t, const char*, char* out, uint32_t capacity) {
  ++password_questions;
  std::string answer = password_answers.empty() ? "" : password_answers.front();
  if (password_answers.size() > 1) password_answers.erase(password_answers.begin());
  str_copy_safe(out, answer.c_str(), capacity);
  return !answer.empty();
}

void answer_yes(char* answer, char*, uint64_t, uint32_t) { *answer = ReplaceYes; }

// A Deflate stream of stored blocks: what the decoder reads without needing a compressor here.
std::string deflate_stored(const std::string& data) {
  std::string out;
  size_t at = 0;
  do {
    size_t n = std::min<size_t>(65535, data.size() - at);
    out += static_cast<char>(at + n == data.size() ? 1 : 0);
    put16(out, static_cast<uint32_t>(n));
    put16(out, static_cast<uint32_t>(~n & 0xFFFF));
    out += data.substr(at, n);
    at += n;
  } while (at < data.size());
  return out;
}

std::string sample(size_t n, int seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
  return s;
}

TestMember aes_member(const std::string& name, const std::string& data, uint8_t strength, uint16_t version,
                      bool deflate, const std::string& password = "pass word") {
  TestMember m;
  m.name = name;
  m.data = data;
  m.password = password;
  m.aes_strength = strength;
  m.aes_version = version;
  if (deflate) {
    m.method = 8;
    m.packed = deflate_stored(data);
  }
  return m;
}

class AesMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    lines.clear();
    password_answers = {"pass word"};
    password_questions = 0;
    stop_state = StopRunning;
    reset_exit_status();
    info_log.error_count = 0;
    frontend = Frontend();
    frontend.log_append = record_line;
    frontend.ask_password = scripted_password;
    frontend.ask_replace = answer_yes;
    selection_init();
    pattern_add_name(selection_lists.include_masks, "*");
    engine_options = EngineOptions();
    std::filesystem::create_directories(dir.native_path("out"));
    dir.enter("out");
  }
  void TearDown() override {
    selection_destroy();
    frontend = Frontend();
  }
  int32_t run(const std::string& archive) {
    lines.clear();
    dir.write("arc.zip", archive);
    str_copy(engine_options.archive_path, dir.path("arc.zip").c_str());
    return engine_run();
  }
  std::string out(const std::string& name) const {
    return whole_file<std::string>(dir.native_path("out\\" + name));
  }
  bool has(const std::string& name) const { return dir.exists("out\\" + name); }
  ScratchFolder dir;
};

TEST_F(AesMembers, EveryStrengthVersionAndMethodWithOneQuestion) {
  std::vector<TestMember> ms;
  for (uint8_t strength = 1; strength <= 3; ++strength)
    for (uint16_t version = 1; version <= 2; ++version)
      for (bool deflate : {false, true})
        for (size_t size : {size_t{0}, size_t{5}, size_t{40000}}) {
          std::string name = "s" + std::to_string(strength) + "v" + std::to_string(version) + (deflate ? "d" : "s") +
                             std::to_string(size);
          ms.push_back(aes_member(name, sample(size, static_cast<int>(ms.size())), strength, version, deflate));
        }
  // A traditionally encrypted member with the same password between them.
  TestMember zc;
  zc.name = "zipcrypto.txt";
  zc.data = sample(9000, 99);
  zc.password = "pass word";
  ms.insert(ms.begin() + 5, zc);
  EXPECT_EQ(run(build_zip(ms)), Ok);
  EXPECT_TRUE(lines.empty()) << lines[0];
  for (const TestMember& m : ms) EXPECT_EQ(out(m.name), m.data) << m.name;
  EXPECT_EQ(password_questions, 1);
  EXPECT_EQ(exit_status.code, 0u);
  // No key material of the last member stays behind the run.
  const uint8_t* state = reinterpret_cast<const uint8_t*>(&engine_state.zip_aes);
  EXPECT_EQ(std::count(state, state + sizeof engine_state.zip_aes, 0), static_cast<long>(sizeof engine_state.zip_aes));
}

TEST_F(AesMembers, WrongPasswordIsAskedAgainAndRefused) {
  TestMember a = aes_member("a.bin", sample(3000, 1), 3, 2, true, "alpha");
  TestMember b = aes_member("b.bin", sample(3000, 2), 1, 1, false, "beta");
  // The first answer opens a; b fails with it and is asked again.
  password_answers = {"alpha", "beta"};
  EXPECT_EQ(run(build_zip({a, b})), Ok);
  EXPECT_EQ(out("a.bin"), a.data);
  EXPECT_EQ(out("b.bin"), b.data);
  EXPECT_EQ(password_questions, 2);
  // Every answer wrong: nothing is written, no CRC message, the status of wrong passwords.
  password_answers = {"gamma"};
  password_questions = 0;
  std::filesystem::remove(dir.native_path("out\\a.bin"));
  std::filesystem::remove(dir.native_path("out\\b.bin"));
  EXPECT_EQ(run(build_zip({a, b})), AllWrongPassword);
  EXPECT_EQ(lines, (std::vector<std::string>{"Wrong password for a.bin", "Wrong password for b.bin"}));
  EXPECT_FALSE(has("a.bin"));
  EXPECT_FALSE(has("b.bin"));
  EXPECT_EQ(password_questions, 2);
  // No password at all: asked once, then the run's members are refused without asking.
  password_answers = {""};
  password_questions = 0;
  EXPECT_EQ(run(build_zip({a, b})), AllWrongPassword);
  EXPECT_EQ(password_questions, 1);
}

// Offsets of the member's data in a one-member archive: local header, name, AES field (11 bytes).
size_t data_offset(const TestMember& m) { return 30 + m.name.size() + 11; }

TEST_F(AesMembers, DamageIsReportedLikeACrcFailure) {
  struct Case {
    const char* what;
    uint16_t version;
    bool deflate;
    int where;  // byte changed, from the end of the data: >0 inside the encrypted data, 0 the code
  } cases[] = {
      {"AE-2 stored, data", 2, false, 100}, {"AE-2 deflate, data", 2, true, 100}, {"AE-1 stored, data", 1, false, 7},
      {"AE-2 stored, code", 2, false, 0},   {"AE-1 deflate, code", 1, true, 0},
  };
  for (const Case& c : cases) {
    TestMember m = aes_member("t.bin", sample(20000, 3), 3, c.version, c.deflate);
    TestMember after = aes_member("after.bin", "still fine", 1, 2, false);
    std::string zip = build_zip({m, after});
    size_t body = (c.deflate ? m.packed.size() : m.data.size());
    size_t code_at = data_offset(m) + 18 + body;
    size_t at = c.where ? code_at - static_cast<size_t>(c.where) : code_at + 3;
    zip[at] = static_cast<char>(zip[at] ^ 0x01);
    EXPECT_EQ(run(zip), DataError) << c.what;
    EXPECT_EQ(lines, std::vector<std::string>{"CRC failed in the encrypted file t.bin (wrong password ?)"}) << c.what;
    EXPECT_FALSE(has("t.bin")) << c.what;
    EXPECT_EQ(out("after.bin"), "still fine") << c.what;
    EXPECT_EQ(exit_status.code, 3u) << c.what;
  }
}

TEST_F(AesMembers, CodeAcrossTheInputBufferEdge) {
  // The archive input refills 8,192 bytes at a time: the code starts anywhere from 12 bytes before
  // that edge to 2 after it, so that it is read whole, split, or from the next refill.
  for (int delta = -12; delta <= 2; ++delta) {
    TestMember m = aes_member("edge.bin", "", 2, 2, false);
    size_t before_code = data_offset(m) + 14;  // local header, name, AES field, salt and verifier
    m.data = sample(static_cast<size_t>(8192 + delta) - before_code, delta + 20);
    std::string zip = build_zip({m});
    ASSERT_EQ(zip.substr(8192 + delta - 1, 1), zip.substr(data_offset(m) + 14 + m.data.size() - 1, 1));
    EXPECT_EQ(run(zip), Ok) << delta;
    EXPECT_EQ(out("edge.bin"), m.data) << delta;
    // The same with the code's last byte changed.
    std::filesystem::remove(dir.native_path("out\\edge.bin"));
    zip[data_offset(m) + 14 + m.data.size() + ZipAesCodeSize - 1] ^= 0x01;
    EXPECT_EQ(run(zip), DataError) << delta;
    EXPECT_FALSE(has("edge.bin")) << delta;
  }
}

TEST_F(AesMembers, CrcFieldCheckedForAe1Only) {
  TestMember ae1 = aes_member("one.bin", sample(500, 4), 2, 1, false);
  ae1.crc_override = true;
  ae1.crc = 0x12345678;
  EXPECT_EQ(run(build_zip({ae1})), DataError);
  EXPECT_EQ(lines, std::vector<std::string>{"CRC failed in the encrypted file one.bin (wrong password ?)"});
  EXPECT_FALSE(has("one.bin"));
  TestMember ae2 = ae1;
  ae2.aes_version = 2;
  EXPECT_EQ(run(build_zip({ae2})), Ok);
  EXPECT_EQ(out("one.bin"), ae1.data);
}

TEST_F(AesMembers, ShortMembersAndUnknownStrength) {
  // Data shorter than salt, verifier and code: the verifier reads as 0xFF bytes, or the code is
  // missing.
  TestMember m = aes_member("short.bin", "", 1, 2, false);
  std::string zip = build_zip({m});
  std::string full = zip;
  // Cut the member's stored size to the salt and verifier only (10 bytes), in both headers.
  auto set_size = [&](std::string& z, uint32_t size) {
    for (size_t at : {size_t{18}, z.find("PK\x01\x02") + 20}) {
      std::string v;
      put32(v, size);
      z.replace(at, 4, v);
    }
  };
  set_size(zip, 10);
  EXPECT_EQ(run(zip), DataError);
  EXPECT_EQ(lines, std::vector<std::string>{"CRC failed in the encrypted file short.bin (wrong password ?)"});
  EXPECT_FALSE(has("short.bin"));
  zip = full;
  set_size(zip, 4);
  EXPECT_EQ(run(zip), AllWrongPassword);
  EXPECT_EQ(lines, std::vector<std::string>{"Wrong password for short.bin"});
  // Strength 0 has no key length.
  TestMember zero = aes_member("zero.bin", "x", 1, 2, false);
  zip = build_zip({zero});
  zip[data_offset(zero) - 3] = 0;
  EXPECT_EQ(run(zip), Warning);
  EXPECT_EQ(lines, std::vector<std::string>{"Unknown method in zero.bin"});
  EXPECT_FALSE(has("zero.bin"));
}

}  // namespace
