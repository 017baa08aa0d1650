// The engine over archives built in the test (zip_builder.h), with a front end that records the
// log and answers the questions from a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dir_scan.h"
#include "platform/disk_file.h"
#include "platform/exit_status.h"
#include "platform/file_fixture.h"
#include "platform/file_system.h"
#include "platform/str.h"
#include "pe_builder.h"
#include "read_whole_file.h"
#include "zip/engine.h"
#include "zip/frontend.h"
#include "zip/info_log.h"
#include "zip/selection.h"
#include "zip/stop_state.h"
#include "zip_builder.h"

namespace {

std::vector<std::string> lines;
std::vector<char> replace_answers;  // taken from the front; none left: 'N'
std::vector<std::string> rename_to;
int replace_questions;
std::string given_password;
int password_questions;

void record_line(bool error, const char* text) { lines.push_back(std::string(error ? "E " : "") + text); }

void scripted_replace(char* answer, char* name, uint64_t, uint32_t) {
  ++replace_questions;
  char a = 'N';
  if (!replace_answers.empty()) {
    a = replace_answers.front();
    replace_answers.erase(replace_answers.begin());
  }
  if (a == 'R' && !rename_to.empty()) {
    str_copy_safe(name, rename_to.front().c_str(), 1024);
    rename_to.erase(rename_to.begin());
  }
  if (a == 'C') stop_state = StopRequested;
  if (a != '-') *answer = a;  // '-': the question could not be shown
}

bool scripted_password(int32_t, const char*, char* out, uint32_t capacity) {
  ++password_questions;
  str_copy_safe(out, given_password.c_str(), capacity);
  return !given_password.empty();
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    lines.clear();
    replace_answers.clear();
    rename_to.clear();
    replace_questions = password_questions = 0;
    given_password.clear();
    stop_state = StopRunning;
    reset_exit_status();
    info_log.error_count = 0;
    frontend = Frontend();
    frontend.log_append = record_line;
    frontend.ask_replace = scripted_replace;
    frontend.ask_password = scripted_password;
    selection_init();
    pattern_add_name(selection_lists.include_masks, "*");
    engine_options = EngineOptions();
    dir.write("arc.zip", "");
    std::filesystem::create_directories(dir.native_path("out"));
    dir.enter("out");
  }
  void TearDown() override {
    selection_destroy();
    frontend = Frontend();
    stop_state = StopRunning;
  }
  int32_t run(const std::string& archive) {
    dir.write("arc.zip", archive);
    str_copy(engine_options.archive_path, dir.path("arc.zip").c_str());
    return engine_run();
  }
  std::string out(const std::string& name) const {
    return whole_file<std::string>(dir.native_path("out\\" + name));
  }
  bool has(const std::string& name) const { return dir.exists("out\\" + name); }
  std::vector<std::string> errors() const {
    std::vector<std::string> e;
    for (auto& l : lines)
      if (l.rfind("E ", 0) == 0) e.push_back(l.substr(2));
    return e;
  }
  std::vector<std::string> announced() const {
    std::vector<std::string> a;
    for (auto& l : lines)
      if (l.rfind("Extracting ", 0) == 0) a.push_back(l.substr(11));
    return a;
  }
  ScratchFolder dir;
};

TEST_F(Engine, StoredMembersWithFoldersAndTimes) {
  TestMember folder;
  folder.name = "docs/";
  TestMember file;
  file.name = "docs/a.txt";
  file.data = std::string(150000, 'q');
  EXPECT_EQ(run(build_zip({folder, file})), Ok);
  EXPECT_EQ(out("docs\\a.txt"), file.data);
  EXPECT_TRUE(errors().empty());
  DirEntry e;
  ASSERT_TRUE(find_entry(dir.path("out\\docs").c_str(), nullptr, &e));
  EXPECT_EQ(e.mtime.to_dos(), folder.dos_time);
  ASSERT_TRUE(find_entry(dir.path("out\\docs\\a.txt").c_str(), nullptr, &e));
  EXPECT_EQ(e.mtime.to_dos(), file.dos_time);
  EXPECT_EQ(exit_status.code, 0u);
}

TEST_F(Engine, PrefixPositiveExtractsWithoutMessage) {
  TestMember m;
  m.name = "p.txt";
  m.data = "prefixed";
  EXPECT_EQ(run(build_zip({m}, std::string(10000, 'M'))), Ok);
  EXPECT_EQ(out("p.txt"), "prefixed");
  EXPECT_TRUE(errors().empty());
}

TEST_F(Engine, NamesStayInsideTheDestination) {
  std::vector<TestMember> ms;
  for (const char* n : {"../../evil.txt", "C:/x/y.txt", "//srv/share/z.txt", "a:b.txt", "dir/c:d"}) {
    TestMember m;
    m.name = n;
    m.data = n;
    ms.push_back(m);
  }
  // A UTF-8 name whose overlong forms decode to "../": only its wide form shows the dots.
  TestMember overlong;
  overlong.name = "\xC0\xAE\xC0\xAE\xC0\xAF" "wide.txt";
  overlong.flags = 0x0800;
  overlong.data = "overlong";
  ms.push_back(overlong);
  EXPECT_EQ(run(build_zip(ms)), Ok);
  EXPECT_EQ(out("evil.txt"), "../../evil.txt");
  EXPECT_EQ(out("x\\y.txt"), "C:/x/y.txt");
  EXPECT_EQ(out("z.txt"), "//srv/share/z.txt");
  EXPECT_EQ(out("b.txt"), "a:b.txt");
  EXPECT_EQ(out("dir\\c_d"), "dir/c:d");
  EXPECT_EQ(out("wide.txt"), "overlong");
  EXPECT_FALSE(dir.exists("evil.txt"));
  EXPECT_FALSE(dir.exists("wide.txt"));
}

TEST_F(Engine, LongNameIsCutWithAWarning) {
  TestMember m;
  m.name = std::string(1500, 'n');
  m.data = "long";
  // The cut name is too long for a path; the warning and the attempt are what is checked.
  int32_t status = run(build_zip({m}));
  EXPECT_GE(status, Warning);
  ASSERT_EQ(announced().size(), 1u);
  // The log line itself is cut by the formatter's 1,024-byte limit.
  EXPECT_EQ(announced()[0], std::string(1024 - 12, 'n'));
}

TEST_F(Engine, ExistingFilesUpdateFreshenAndQuestions) {
  TestMember m;
  m.name = "f.txt";
  m.data = "new";
  std::string zip = build_zip({m});
  dir.write("out\\f.txt", "old");
  set_file_mtime(dir.path("out\\f.txt").c_str(), nullptr, m.dos_time);
  engine_options.update = true;
  EXPECT_EQ(run(zip), Ok);  // same time: kept without a question
  EXPECT_EQ(replace_questions, 0);
  EXPECT_EQ(out("f.txt"), "old");
  set_file_mtime(dir.path("out\\f.txt").c_str(), nullptr, m.dos_time - (1u << 16));  // a day older
  replace_answers = {'Y'};
  EXPECT_EQ(run(zip), Ok);
  EXPECT_EQ(replace_questions, 1);
  EXPECT_EQ(out("f.txt"), "new");
  // Freshen: an absent file is skipped, but a new name through the question is extracted.
  engine_options = EngineOptions();
  engine_options.freshen = true;
  TestMember g = m;
  g.name = "g.txt";
  EXPECT_EQ(run(build_zip({g})), Ok);
  EXPECT_FALSE(has("g.txt"));
  engine_options.freshen = false;
  // An unusable rename is asked again; an unsafe one is kept inside the destination.
  replace_answers = {'R', 'R', 'Q', 'Y'};
  rename_to = {"", "..\\..\\renamed.txt"};
  dir.write("out\\renamed.txt", "x");
  replace_questions = 0;
  EXPECT_EQ(run(zip), Ok);
  EXPECT_EQ(replace_questions, 4);
  EXPECT_EQ(out("renamed.txt"), "new");
  EXPECT_FALSE(dir.exists("renamed.txt"));
  // A question that cannot be shown keeps the file.
  replace_answers = {'-'};
  dir.write("out\\f.txt", "mine");
  EXPECT_EQ(run(zip), Ok);
  EXPECT_EQ(out("f.txt"), "mine");
}

TEST_F(Engine, CancelEndsTheRunWith255) {
  TestMember a, b;
  a.name = "a.txt";
  b.name = "b.txt";
  dir.write("out\\a.txt", "x");
  replace_answers = {'C'};
  run(build_zip({a, b}));
  EXPECT_FALSE(has("b.txt"));
  EXPECT_EQ(exit_status.code, 255u);
}

// A stop request reaches the decoder between blocks: the member in progress is removed and the run
// ends there.
TEST_F(Engine, StopDuringADeflateMemberRemovesIt) {
  std::string stream, data;
  for (int i = 0; i < 3; ++i) {  // three stored Deflate blocks of 30,000 bytes
    std::string block(30000, static_cast<char>('a' + i));
    stream += static_cast<char>(i == 2);
    put16(stream, 30000);
    put16(stream, static_cast<uint16_t>(~30000u));
    stream += block;
    data += block;
  }
  TestMember big, after;
  big.name = "big.bin";
  big.method = 8;
  big.data = stream;
  big.crc_override = true;
  big.crc = test_crc(data);
  after.name = "after.txt";
  static int pumps;
  pumps = 0;
  frontend.pump_one_message = [] {
    if (++pumps == 1) stop_state = StopRequested;
  };
  run(build_zip({big, after}));
  EXPECT_EQ(pumps, 1);  // after the first block; the second block then sees the stop
  EXPECT_FALSE(has("big.bin"));
  EXPECT_FALSE(has("after.txt"));
  EXPECT_EQ(exit_status.code, 255u);
}

TEST_F(Engine, ReadOnlyFilesAreReplacedAndKeptOnCrcMismatch) {
  TestMember ro;
  ro.name = "ro.txt";
  ro.data = "read only";
  ro.host = 0;
  ro.external = 0x01;
  EXPECT_EQ(run(build_zip({ro})), Ok);
  EXPECT_EQ(get_attributes(dir.path("out\\ro.txt").c_str(), nullptr) & AttrReadOnly, AttrReadOnly);
  replace_answers = {'Y'};
  ro.data = "replaced";
  EXPECT_EQ(run(build_zip({ro})), Ok);
  EXPECT_EQ(out("ro.txt"), "replaced");
  EXPECT_EQ(get_attributes(dir.path("out\\ro.txt").c_str(), nullptr) & AttrReadOnly, AttrReadOnly);
  // A replacement that fails its check leaves the existing file as it was, mark included, and no
  // temporary file beside it.
  replace_answers = {'Y'};
  ro.data = "damaged!";
  ro.crc_override = true;
  ro.crc = 1;
  EXPECT_EQ(run(build_zip({ro})), DataError);
  EXPECT_EQ(out("ro.txt"), "replaced");
  EXPECT_EQ(get_attributes(dir.path("out\\ro.txt").c_str(), nullptr) & AttrReadOnly, AttrReadOnly);
  EXPECT_FALSE(has("__kiv_0.tmp"));
  EXPECT_EQ(errors(), std::vector<std::string>{"CRC failed in ro.txt"});
  EXPECT_EQ(exit_status.code, 3u);
}

TEST_F(Engine, PasswordsAndDataDescriptors) {
  TestMember a;
  a.name = "a.txt";
  a.data = std::string(20000, 'a') + "end";
  a.password = "pw";
  TestMember b = a;
  b.name = "b.txt";
  b.flags = 0x0008;  // check byte from the time
  given_password = "pw";
  EXPECT_EQ(run(build_zip({a, b})), Ok);
  EXPECT_EQ(out("a.txt"), a.data);
  EXPECT_EQ(out("b.txt"), a.data);
  EXPECT_EQ(password_questions, 1);  // the second member is opened with the run's password
}

TEST_F(Engine, EveryPasswordWrong) {
  TestMember a;
  a.name = "a.txt";
  a.data = "secret";
  a.password = "right";
  TestMember b = a;
  b.name = "b.txt";
  given_password = "wrongpassword7";
  ZipCryptKeys k;
  (void)k;
  int32_t status = run(build_zip({a, b}));
  // A wrong password passes the one-byte check about once in 256 tries; these two do not.
  EXPECT_EQ(status, AllWrongPassword);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Wrong password for a.txt", "Wrong password for b.txt"}));
  EXPECT_FALSE(has("a.txt"));
  // No password at all: asked once, later members are not asked again.
  given_password.clear();
  password_questions = 0;
  EXPECT_EQ(run(build_zip({a, b})), AllWrongPassword);
  EXPECT_EQ(password_questions, 1);
}

TEST_F(Engine, MethodsAndAes) {
  TestMember six;
  six.name = "six.bin";
  six.method = 6;
  six.data = "xx";
  EXPECT_EQ(run(build_zip({six})), Warning);
  EXPECT_EQ(announced(), std::vector<std::string>{"six.bin"});
  EXPECT_FALSE(has("six.bin"));
  TestMember twelve = six;
  twelve.method = 12;
  lines.clear();
  EXPECT_EQ(run(build_zip({twelve})), Refused);
  EXPECT_TRUE(announced().empty());
  TestMember aes = six;
  aes.method = 99;
  aes.extra = std::string("\x01\x99\x07\x00\x02\x00" "AE\x03\x00\x00", 11);  // AE-2, strength 3, stored
  // Taken as an AES member (test_aes_members.cpp): its two bytes cannot hold salt and verifier.
  lines.clear();
  EXPECT_EQ(run(build_zip({aes})), AllWrongPassword);
  EXPECT_EQ(errors(), std::vector<std::string>{"Wrong password for six.bin"});
  EXPECT_FALSE(has("six.bin"));
  // Without the AES field, method 99 is refused.
  aes.extra.clear();
  lines.clear();
  EXPECT_EQ(run(build_zip({aes})), Refused);
  EXPECT_EQ(errors(), std::vector<std::string>{"Unknown method in six.bin"});
}

TEST_F(Engine, BatchesKeepDirectoryOrder) {
  std::vector<TestMember> ms;
  std::vector<std::string> want;
  for (int i = 0; i < 200; ++i) {
    TestMember m;
    m.name = "m" + std::to_string((i * 37) % 200);
    m.data = m.name;
    ms.push_back(m);
    want.push_back(m.name);
  }
  EXPECT_EQ(run(build_zip(ms)), Ok);
  EXPECT_EQ(announced(), want);
  EXPECT_EQ(out("m111"), "m111");
}

TEST_F(Engine, DamagedArchives) {
  EXPECT_EQ(run("short"), CannotOpen);
  EXPECT_EQ(errors(), std::vector<std::string>{"The archive is either in unknown format or damaged"});
  EXPECT_EQ(exit_status.code, 6u);
  lines.clear();
  EXPECT_EQ(run(build_zip({})), Warning);
  EXPECT_EQ(errors(), std::vector<std::string>{"Nothing to extract from " + dir.path("arc.zip")});
  // A local header that is not where the directory says: corrected through the stored offset.
  TestMember m;
  m.name = "m.txt";
  m.data = "moved";
  std::string zip = build_zip({m});
  std::string shifted = "JUNK" + zip;  // offsets not adjusted, and the end says nothing of it
  lines.clear();
  EXPECT_EQ(run(shifted), Ok);
  EXPECT_EQ(out("m.txt"), "moved");
  lines.clear();
  EXPECT_EQ(run(std::string("PK\x05\x06", 4)), CannotOpen);
}

#ifdef SFX_HOST
TEST_F(Engine, FullDiskEndsTheRun) {
  TestMember big, after;
  big.name = "big.bin";
  big.data = std::string(1 << 20, 'b');
  after.name = "after.txt";
  after.data = "after";
  host_fail_writes_after(100000);
  int32_t status = run(build_zip({big, after}));
  host_fail_writes_after(-1);
  EXPECT_EQ(status, WriteFailed);
  EXPECT_EQ(errors(), std::vector<std::string>{"Write error in the file big.bin. Probably the disk is full"});
  EXPECT_FALSE(has("big.bin"));
  EXPECT_FALSE(has("after.txt"));
  EXPECT_EQ(exit_status.code, 5u);
}
#endif

TEST_F(Engine, VolumeLabelDotAndFolderAttribute) {
  // A volume label made on host 0 loses the dot at its ninth byte; on host 3 the attribute bit
  // means nothing and the name stays. A host 0 member with the folder attribute is a folder even
  // without a trailing slash.
  TestMember label;
  label.name = "ABCDEFGH.IJK";
  label.host = 0;
  label.external = 0x08;
  label.data = "label";
  TestMember unix_label = label;
  unix_label.name = "ABCDEFGH.IJL";
  unix_label.host = 3;
  TestMember docs;
  docs.name = "docs";
  docs.host = 0;
  docs.external = 0x10;
  EXPECT_EQ(run(build_zip({label, unix_label, docs})), Ok);
  EXPECT_EQ(out("ABCDEFGHIJK"), "label");
  EXPECT_EQ(out("ABCDEFGH.IJL"), "label");
  DirEntry e;
  ASSERT_TRUE(find_entry(dir.path("out\\docs").c_str(), nullptr, &e));
  EXPECT_TRUE(e.is_folder);
  EXPECT_TRUE(errors().empty());
}

TEST_F(Engine, EndRecordFoundForEveryFinalBlockLength) {
  // Archive sizes of 3 x 8,192 + t: the final partial block is searched only from t = 19 on, a
  // record that straddles into it (t of 1 to 3) is found through the carry bytes, and one ending
  // exactly at a block end (t = 0) is found in the last whole block.
  for (size_t tail = 0; tail < 40; ++tail) {
    TestMember p;
    p.name = "pad.bin";
    p.data = std::string(8192 * 2, 'z');
    p.data += std::string(8192 * 3 + tail - build_zip({p}).size(), 'y');
    std::string zip = build_zip({p});
    ASSERT_EQ(zip.size() % 8192, tail);
    lines.clear();
    EXPECT_EQ(run(zip), Ok) << tail;
    EXPECT_EQ(out("pad.bin"), p.data) << tail;
    EXPECT_TRUE(errors().empty()) << tail;
    std::filesystem::remove(dir.native_path("out\\pad.bin"));
  }
}

// A module signed after building ends with a certificate table that the signature does not cover:
// an archive hidden inside the table (its length fields enlarged: the signature stays valid) or
// after it is never used, and the signed archive extracts as before.
TEST_F(Engine, SignedModuleReadsOnlyTheSignedPart) {
  TestMember good;
  good.name = "good.txt";
  good.data = "signed";
  TestMember evil;
  evil.name = "evil.txt";
  evil.data = "swapped";
  std::string module = pe_builder::image() + std::string(3000, 'c');
  std::string signed_module = pe_builder::sign(build_zip({good}, module), "pkcs7");
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"as signed", signed_module},
      {"archive inside the table", pe_builder::hide_inside_table(signed_module, build_zip({evil}))},
      {"archive after the table", signed_module + build_zip({evil})},
      {"archive after padding", signed_module + std::string(5, '\0') + build_zip({evil})},
  };
  for (const Case& c : cases) {
    lines.clear();
    EXPECT_EQ(run(c.file), Ok) << c.what;
    EXPECT_EQ(out("good.txt"), "signed") << c.what;
    EXPECT_FALSE(has("evil.txt")) << c.what;
    EXPECT_TRUE(errors().empty()) << c.what;
    std::filesystem::remove(dir.native_path("out\\good.txt"));
  }
  // The same archive hidden in an unsigned module is the module's archive.
  lines.clear();
  EXPECT_EQ(run(build_zip({good}, module) + build_zip({evil})), Ok);
  EXPECT_TRUE(has("evil.txt"));
}

}  // namespace
