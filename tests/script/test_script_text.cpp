#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pe_builder.h"
#include "script/script_text.h"
#include "script/settings.h"

namespace {

// An end-of-central-directory record whose comment-length field says `declared`, then `comment`.
std::string end_record(const std::string& comment, uint32_t declared) {
  std::string r("PK\x05\x06", 4);
  r += std::string(16, '\0');
  r += static_cast<char>(declared & 0xFF);
  r += static_cast<char>(declared >> 8);
  return r + comment;
}
std::string end_record(const std::string& comment) { return end_record(comment, static_cast<uint32_t>(comment.size())); }

std::string found(const std::string& tail) {
  take_script_comment(reinterpret_cast<const uint8_t*>(tail.data()), static_cast<uint32_t>(tail.size()));
  if (!sfx_settings.script_text) {
    EXPECT_EQ(sfx_settings.script_length, 0u);
    return "(none)";
  }
  return std::string(sfx_settings.script_text, sfx_settings.script_length);
}

class ScriptText : public ::testing::Test {
 protected:
  void SetUp() override { reset_sfx_settings(); }
  void TearDown() override {
    reset_sfx_settings();
    for (const std::string& name : files_) std::remove(name.c_str());
  }
  std::string write_file(const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    files_.push_back(name);
    return name;
  }
  std::string script_of(const std::string& name) {
    read_script_text(name.c_str());
    return sfx_settings.script_text ? std::string(sfx_settings.script_text, sfx_settings.script_length) : "(none)";
  }

 private:
  std::vector<std::string> files_;
};

}  // namespace

TEST_F(ScriptText, FindsTheLastRecordWithAComment) {
  EXPECT_EQ(found("MZ stub" + end_record("Title=x")), "Title=x");
  // The search runs backwards: a later record wins; one with an empty comment is passed over.
  EXPECT_EQ(found(end_record("first") + "gap" + end_record("second")), "second");
  EXPECT_EQ(found("data" + end_record("inner") + "more" + end_record("")), "inner");
  EXPECT_EQ(found("exe" + end_record("")), "(none)");
  EXPECT_EQ(found("no record at all, just bytes of an executable"), "(none)");
  EXPECT_EQ(found(""), "(none)");
  take_script_comment(nullptr, 0);
  EXPECT_EQ(sfx_settings.script_text, nullptr);
}

TEST_F(ScriptText, RecordsMustLieInsideTheBlock) {
  // A comment longer than the bytes that follow is cut at the block's end.
  EXPECT_EQ(found("x" + end_record("short", 400)), "short");
  // A record at the very start of the block counts.
  EXPECT_EQ(found(end_record("at zero")), "at zero");
  // A record without a comment byte inside the block, or cut inside its 22 bytes, does not.
  std::string bare = end_record("", 5);
  EXPECT_EQ(found("x" + bare), "(none)");
  EXPECT_EQ(found("x" + bare.substr(0, 21)), "(none)");
  // The comment is taken byte for byte, terminated after its declared length.
  EXPECT_EQ(found("x" + end_record(std::string("a\xE9\r\nb", 5))), std::string("a\xE9\r\nb", 5));
}

TEST_F(ScriptText, ReadsTheEndOfTheModuleFile) {
  std::string module(100000, 'M');
  EXPECT_EQ(script_of(write_file("script_text_small.bin", "MZ" + end_record("Silent=1\r\n"))), "Silent=1\r\n");
  EXPECT_EQ(script_of(write_file("script_text_large.bin", module + end_record("Path=C:\\x"))), "Path=C:\\x");
  EXPECT_EQ(script_of(write_file("script_text_none.bin", module + end_record(""))), "(none)");
  EXPECT_EQ(script_of("script_text_missing.bin"), "(none)");
  EXPECT_EQ(script_of(write_file("script_text_empty.bin", "")), "(none)");
}

TEST_F(ScriptText, OnlyTheLast32768BytesAreSearched) {
  std::string module(50000, 'M');
  // A comment of 32,746 bytes puts its record exactly at the start of the last 32,768 bytes.
  std::string fits(ScriptTailSize - EndRecordSize, 'c');
  EXPECT_EQ(script_of(write_file("script_text_fits.bin", module + end_record(fits))), fits);
  // One byte more and the record lies before the searched block: no script.
  std::string outside(ScriptTailSize - EndRecordSize + 1, 'c');
  EXPECT_EQ(script_of(write_file("script_text_outside.bin", module + end_record(outside))), "(none)");
  // An earlier record in the searched block is found when the last one has no comment.
  std::string tail = end_record("early") + std::string(20000, 'z') + end_record("");
  EXPECT_EQ(script_of(write_file("script_text_early.bin", module + tail)), "early");
  std::string far = end_record("too far") + std::string(40000, 'z') + end_record("");
  EXPECT_EQ(script_of(write_file("script_text_far.bin", module + far)), "(none)");
}

// The script of a signed module comes from the bytes before its certificate table: a record hidden
// inside the table or after it is never taken, and the 32,768 bytes end where the table starts.
TEST_F(ScriptText, SignedModuleScriptComesFromTheSignedPart) {
  std::string module = pe_builder::image() + std::string(50000, 'M');
  std::string signed_module = pe_builder::sign(module + end_record("Title=signed"), "pkcs7");
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"script_text_signed.bin", signed_module},
      {"script_text_inside.bin", pe_builder::hide_inside_table(signed_module, end_record("Title=hidden"))},
      {"script_text_after.bin", signed_module + end_record("Title=appended")},
      {"script_text_signed_far.bin", signed_module + std::string(40000, 'z') + end_record("Title=appended")},
  };
  for (const Case& c : cases) EXPECT_EQ(script_of(write_file(c.name, c.file)), "Title=signed") << c.name;
  // A record that fits the 32,768 bytes before the table only.
  std::string fits(ScriptTailSize - EndRecordSize, 'c');
  std::string big = pe_builder::sign(module + end_record(fits), std::string(40000, 'p'));
  EXPECT_EQ(script_of(write_file("script_text_big_table.bin", big)), fits);
}
