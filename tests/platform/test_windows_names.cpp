// What the system does with names, as the file layer and the engine rely on it: checked against
// Windows (under Wine) and the host stand-in alike. Letter case does not tell names apart, "/"
// separates like "\", trailing dots and spaces go, and some characters are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "file_fixture.h"
#include "platform/dir_scan.h"
#include "platform/file_system.h"
#include "platform/stream_file.h"
#include "platform/str.h"

namespace {

// Returns bare names in a set, so the order in which the system lists the folder does not affect a
// comparison.
std::set<std::string> listing(const ScratchFolder& dir) {
  DirScanner scan;
  scan.set_mask(dir.path("*").c_str());
  std::set<std::string> names;
  DirEntry e;
  while (scan.next_entry(&e)) names.insert(point_to_name(e.name));
  scan.close_scan();
  return names;
}

// Reads through the native path and the standard library rather than the file layer, so the
// content check does not depend on the code that wrote it. A file that cannot be opened gives an
// empty string.
std::string read(const ScratchFolder& dir, const std::string& relative) {
  std::ifstream in(dir.native_path(relative), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An existing file of that name is emptied and rewritten, as "wb" does.
bool create(const std::string& name, const char* content) {
  StreamFile* f = stream_open(name.c_str(), nullptr, "wb", false);
  if (!f) return false;
  stream_write(content, 1, str_length(content), f);
  return stream_close(f) == FileResult::Done;
}

}  // namespace

TEST(WindowsNames, LetterCaseNamesOneFile) {
  ScratchFolder dir;
  ASSERT_TRUE(create(dir.path("Mixed.txt"), "first"));
  EXPECT_NE(get_attributes(dir.path("MIXED.TXT").c_str(), nullptr), InvalidAttributes);
  DirEntry e;
  ASSERT_TRUE(find_entry(dir.path("mixed.TXT").c_str(), nullptr, &e));
  EXPECT_STREQ(point_to_name(e.name), "Mixed.txt");  // the spelling on disk
  // Rewrites the file made above instead of adding a second one. The content changes to "second",
  // but the name keeps the spelling it was created with.
  ASSERT_TRUE(create(dir.path("MIXED.txt"), "second"));
  EXPECT_EQ(listing(dir), (std::set<std::string>{"Mixed.txt"}));
  EXPECT_EQ(read(dir, "Mixed.txt"), "second");
  ASSERT_TRUE(sys_create_directory_a(dir.path("Sub").c_str()));
  EXPECT_FALSE(sys_create_directory_a(dir.path("SUB").c_str()));
  // The error code shows that "SUB" was refused because it names the existing folder, not for some
  // other reason.
  EXPECT_EQ(sys_last_error(), SysErrorAlreadyExists);
  // Letter case is ignored in the folder part of a path too.
  ASSERT_TRUE(create(dir.path("sUB\\inner.txt"), "in"));
  EXPECT_EQ(read(dir, "Sub/inner.txt"), "in");
  EXPECT_TRUE(delete_file(dir.path("MIXED.TXT").c_str(), nullptr));
  EXPECT_EQ(listing(dir), (std::set<std::string>{"Sub"}));
}

TEST(WindowsNames, SlashSeparatesLikeBackslash) {
  ScratchFolder dir;
  ASSERT_TRUE(sys_create_directory_a(dir.path("a").c_str()));
  ASSERT_TRUE(sys_create_directory_a((dir.path("a") + "/b").c_str()));
  // Both separators in one path, below folders created with either of them.
  ASSERT_TRUE(create(dir.path("a") + "/b\\c.txt", "c"));
  EXPECT_EQ(read(dir, "a/b/c.txt"), "c");
}

TEST(WindowsNames, TrailingDotsAndSpacesGo) {
  ScratchFolder dir;
  // The dot and the space both go, so the file on disk is "trail".
  ASSERT_TRUE(create(dir.path("trail. "), "t"));
  ASSERT_TRUE(create(dir.path("dots..."), "d"));
  EXPECT_EQ(listing(dir), (std::set<std::string>{"trail", "dots"}));
  EXPECT_NE(get_attributes(dir.path("trail").c_str(), nullptr), InvalidAttributes);
}

TEST(WindowsNames, RefusedCharacters) {
  ScratchFolder dir;
  // The literal is split after \x01 because a hex escape takes in as many hex digits as follow:
  // "\x01b" would be the single character 0x1B.
  for (const char* bad : {"a<b", "a>b", "a|b", "a\"b", "a*b", "a?b", "a\x01" "b", "tab\there"}) {
    SysHandle h = sys_create_file_a(dir.path(bad).c_str(), SysGenericWrite, 0, SysCreateAlways, 0);
    EXPECT_EQ(h, SysInvalidHandle) << bad;
    // Reached with a valid handle only when a name was wrongly accepted; closing it keeps the file
    // from staying open for the rest of the test.
    if (h != SysInvalidHandle) sys_close_handle(h);
    EXPECT_EQ(sys_last_error(), 123u) << bad;  // ERROR_INVALID_NAME
  }
  // A refused name must not leave a file behind, not even under a shortened name.
  EXPECT_TRUE(listing(dir).empty());
}

// A missing name: ERROR_FILE_NOT_FOUND when its folder exists, ERROR_PATH_NOT_FOUND when it does
// not, whether its attributes are asked for or it is opened.
TEST(WindowsNames, MissingNameErrorsByFolder) {
  ScratchFolder dir;
  ASSERT_TRUE(create(dir.path("File.txt"), "f"));
  // The same missing file name is tried in a folder that exists and in one that does not, so only
  // the folder can account for the different error codes.
  struct Case {
    const char* name;
    uint32_t error;
  } cases[] = {{"nope.txt", SysErrorFileNotFound}, {"NoDir\\nope.txt", SysErrorPathNotFound}};
  for (const Case& c : cases) {
    // 0xFFFFFFFF is what the attribute call returns on failure; the reason has to be fetched
    // separately.
    EXPECT_EQ(sys_get_file_attributes_a(dir.path(c.name).c_str()), 0xFFFFFFFFu) << c.name;
    EXPECT_EQ(sys_last_error(), c.error) << c.name;
    SysHandle h = sys_create_file_a(dir.path(c.name).c_str(), SysGenericRead, SysShareRead, SysOpenExisting, 0);
    EXPECT_EQ(h, SysInvalidHandle) << c.name;
    if (h != SysInvalidHandle) sys_close_handle(h);
    EXPECT_EQ(sys_last_error(), c.error) << c.name;
  }
  // The counterpart to the failures above: an existing file, asked for in other letter case, does
  // give its attributes.
  EXPECT_NE(sys_get_file_attributes_a(dir.path("FILE.TXT").c_str()), 0xFFFFFFFFu);
}
