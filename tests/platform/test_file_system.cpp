/*
 * Checks the functions that work on paths: platform query, attributes, folder creation, full names
 * and file times. They take an 8-bit and a UTF-16 name, and the UTF-16 one is used when it is not
 * empty and the system is of the NT family. That family is cached in os_version.platform_id, where
 * -1 means not asked yet, so tests write 1 to act as the 9x family and -1 to return to the real
 * one. Results are read back through attributes, find_entry or the native file system.
 */
#include <gtest/gtest.h>

#include <string>

#include "file_fixture.h"
#include "platform/dir_scan.h"
#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "platform/str.h"
#include "test_support.h"

TEST(OsNtVersion, AsksOnceAndReportsTheNtFamily) {
  os_version.platform_id = -1;
  int32_t v = os_nt_version();
  EXPECT_GE(v, 5);  // Wine and the stand-in both answer as Windows 7
  EXPECT_EQ(static_cast<int32_t>(SysPlatformWin32Nt), os_version.platform_id);
  os_version.platform_id = 1;  // the 9x family
  // On the 9x family the version is 0, so the result also serves as a yes or no for NT.
  EXPECT_EQ(0, os_nt_version());
  EXPECT_FALSE(use_wide_name(u"x"));
  // Forgets the forced value, so the next call asks the system and finds NT again.
  os_version.platform_id = -1;
  EXPECT_TRUE(use_wide_name(u"x"));
  EXPECT_FALSE(use_wide_name(u""));
  EXPECT_FALSE(use_wide_name(nullptr));
}

TEST(Attributes, FolderAndPlainTests) {
  // The failure value has every bit set, the folder bit 0x10 included, so it has to be ruled out
  // before the bit is tested.
  EXPECT_FALSE(is_folder_attributes(0xFFFFFFFFu));
  EXPECT_TRUE(is_folder_attributes(0x10));
  EXPECT_FALSE(is_folder_attributes(0x20));
  // Plain means none of read-only, hidden and system. The archive, normal and folder bits do not
  // count against it.
  EXPECT_TRUE(is_plain_attributes(0x20 | 0x80 | 0x10));
  for (uint32_t bit : {AttrReadOnly, AttrHidden, AttrSystem}) EXPECT_FALSE(is_plain_attributes(bit | 0x20));
}

TEST(Attributes, SetClearAndDeleteByNamePair) {
  ScratchFolder dir;
  dir.write("f.txt", "abc");
  std::string f = dir.path("f.txt");
  EXPECT_TRUE(file_exists(f.c_str(), nullptr));
  ASSERT_TRUE(set_attributes(f.c_str(), nullptr, AttrReadOnly | AttrHidden));
  uint32_t a = get_attributes(f.c_str(), nullptr);
  EXPECT_EQ(AttrReadOnly | AttrHidden, a & (AttrReadOnly | AttrHidden | AttrSystem | AttrDirectory));
  EXPECT_FALSE(delete_file(f.c_str(), nullptr));  // a read-only file is not deleted
  EXPECT_TRUE(file_exists(f.c_str(), nullptr));
  // Needed before the delete below can succeed, since the read-only mark blocks it.
  ASSERT_TRUE(clear_attributes(f.c_str(), nullptr));
  EXPECT_TRUE(is_plain_attributes(get_attributes(f.c_str(), nullptr)));
  EXPECT_TRUE(delete_file(f.c_str(), nullptr));
  EXPECT_FALSE(file_exists(f.c_str(), nullptr));
  EXPECT_EQ(InvalidAttributes, get_attributes(f.c_str(), nullptr));
  EXPECT_FALSE(delete_file(f.c_str(), nullptr));
  EXPECT_TRUE(is_folder_attributes(get_attributes(dir.win.c_str(), nullptr)));
}

TEST(Attributes, WideNameIsUsedOnlyOnNt) {
  ScratchFolder dir;
  dir.write("plain.txt", "x");
  std::string plain = dir.path("plain.txt");
  std::u16string missing = u"C:\\no-such-folder-here\\file";
  // The 8-bit name exists, but on NT the missing UTF-16 one decides.
  EXPECT_FALSE(file_exists(plain.c_str(), reinterpret_cast<const wchar16*>(missing.c_str())));
  os_version.platform_id = 1;
  EXPECT_TRUE(file_exists(plain.c_str(), reinterpret_cast<const wchar16*>(missing.c_str())));
}

TEST(MakeFolder, ResultsByCase) {
  ScratchFolder dir;
  std::string a = dir.path("a");
  EXPECT_EQ(FileResult::Done, make_folder(a.c_str(), nullptr, false, 0));
  EXPECT_EQ(FileResult::Failed, make_folder(a.c_str(), nullptr, false, 0));
  EXPECT_EQ(SysErrorAlreadyExists, sys_last_error());
  std::string orphan = dir.path("missing\\child");
  // Told apart from other failures, so a caller can make the parent and try again. The call itself
  // makes no parents.
  EXPECT_EQ(FileResult::ParentMissing, make_folder(orphan.c_str(), nullptr, false, 0));
  EXPECT_FALSE(dir.exists("missing"));
  // The flag sets the attributes of the new folder.
  std::string hidden = dir.path("h");
  // The attributes in the last argument take effect because the third one is true.
  EXPECT_EQ(FileResult::Done, make_folder(hidden.c_str(), nullptr, true, AttrHidden));
  EXPECT_TRUE(get_attributes(hidden.c_str(), nullptr) & AttrHidden);
}

TEST(MakePath, AbsolutePathFailsOnTheDrivePrefixButMakesTheChain) {
  ScratchFolder dir;
  std::string p = dir.path("a\\b");
  // The path is built prefix by prefix, and a failed step does not stop the walk. "C:" and the
  // folders that already exist fail, which makes the result false, yet a and a\b are still made.
  EXPECT_FALSE(make_path(p.c_str(), nullptr, false));
  EXPECT_TRUE(dir.exists("a"));
  EXPECT_TRUE(dir.exists("a/b"));
  EXPECT_FALSE(make_path(p.c_str(), nullptr, false));
  // The last step, the whole path, leaves its error behind, so the caller can tell an existing
  // folder from a real failure.
  EXPECT_EQ(SysErrorAlreadyExists, sys_last_error());
}

TEST(MakePath, SkipLastAndTrailingSeparators) {
  ScratchFolder dir;
  dir.enter();
  struct Case {
    const char* path;
    bool skip_last;
    bool result;
    const char* made;      // folders that must exist afterwards, ";" separated
    const char* not_made;  // and one that must not
  };
  // The cases run in order in one folder, so the last can rely on what the first made. "a\b" takes
  // two steps, "a" and then the whole path; with skip_last the part after the final backslash is
  // not made.
  const Case cases[] = {
      {"a\\b", false, true, "a;a/b", ""},
      {"c\\d\\file.txt", true, true, "c;c/d", "c/d/file.txt"},
      {"e\\f\\", false, true, "e;e/f", ""},  // the whole-path step would fail on the existing e\f
      {"x/y/z", false, false, "", "x"},      // no backslash: one call for the whole path
      {"a\\b", false, false, "a;a/b", ""},   // now existing: every step fails
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, make_path(c.path, nullptr, c.skip_last)) << c.path;
    std::string made = c.made;
    // Cuts the list at each ";" and takes the rest of the string when there is none left.
    for (size_t start = 0; start < made.size();) {
      size_t end = made.find(';', start);
      if (end == std::string::npos) end = made.size();
      EXPECT_TRUE(dir.exists(made.substr(start, end - start))) << c.path << ": " << made.substr(start, end - start);
      start = end + 1;
    }
    if (*c.not_made) {
      EXPECT_FALSE(dir.exists(c.not_made)) << c.path;
    }
  }
  // Repeated because the calls after that case have replaced the last error.
  make_path("x/y/z", nullptr, false);
  EXPECT_EQ(SysErrorPathNotFound, sys_last_error());
}

TEST(MakePath, WideModeTakesSeparatorsFromTheUtf16Path) {
  ScratchFolder dir;
  dir.enter();
  // Cyrillic names have no ANSI (1252) form: only the wide calls can make these folders.
  const wchar16 wide[] = u"\u0436\\\u044f\\k";
  // The 8-bit path holds the same name with "?" for the letters that could not be converted; a
  // folder of that name would mean the wrong side was used.
  EXPECT_TRUE(make_path("?\\?\\k", wide, false));
  const wchar16 deepest[] = u"\u0436\\\u044f\\k";
  EXPECT_TRUE(is_folder_attributes(get_attributes("", deepest)));
  EXPECT_FALSE(dir.exists("?"));
  // An 8-bit path shorter than the UTF-16 one: the prefixes come from the UTF-16 side.
  const wchar16 only_wide[] = u"p\\q\\r";
  EXPECT_TRUE(make_path("", only_wide, false));
  EXPECT_TRUE(dir.exists("p/q/r"));
}

#ifdef SFX_HOST
// The trail byte 0x5C of a Shift-JIS character is not a separator (only the stand-in can switch
// the system's code page to 932).
TEST(MakePath, DoubleByteTrailIsNoSeparator) {
  ScratchFolder dir;
  dir.enter();
  ScopedShiftJis sjis;
  // The bytes are 95 5C 5C 78. The first 5C belongs to the character and the second is the
  // separator; cutting at the first would leave a lone lead byte as the folder name.
  EXPECT_TRUE(make_path("\x95\x5c\\x", nullptr, false));  // U+8868 then a folder x inside it
  // The host stores the name in UTF-8, where U+8868 is E8 A1 A8.
  EXPECT_TRUE(dir.exists("\xe8\xa1\xa8/x"));
}
#endif

TEST(FullPath, RelativeNameIntoTheSameBuffer) {
  ScratchFolder dir;
  // For an absolute path make_path returns false even when it made the folder, so the folder
  // itself is checked as well.
  ASSERT_TRUE(make_path(dir.path("tmp").c_str(), nullptr, false) || dir.exists("tmp"));
  dir.enter("tmp");
  char buffer[PathCapacity];
  str_copy(buffer, "setup.exe");
  // Source and destination are the same buffer, so the source must not be overwritten before it
  // has been used.
  full_path(buffer, buffer);
  EXPECT_EQ(dir.path("tmp\\setup.exe"), buffer);
  // Worked out from the text alone: ".." leaves tmp, "." drops out, and the folder "other" does
  // not have to exist.
  str_copy(buffer, "..\\.\\other\\x.txt");
  full_path(buffer, buffer);
  EXPECT_EQ(dir.path("other\\x.txt"), buffer);
}

TEST(FullPath, FailureLeavesOrCopiesTheSource) {
  ScratchFolder dir;
  dir.enter();
  char out[PathCapacity];
  str_copy(out, "untouched");
  char same[PathCapacity];
  str_copy(same, "");
  full_path(same, same);  // GetFullPathName refuses an empty name
  EXPECT_STREQ("", same);
  std::string name(1020, 'q');  // the full form does not fit 1,024 bytes
  full_path(name.c_str(), out);
  // The result is the source itself: on failure the name is copied as given and replaces the old
  // content.
  EXPECT_EQ(name, out);
}

static CalendarTime some_time() {
  CalendarTime t;
  t.year = 2001, t.month = 2, t.day = 3, t.hour = 4, t.minute = 5, t.second = 6, t.remainder = 0;
  return t;
}

// The remainder is left out and the six calendar fields are compared one by one.
static void expect_same_fields(const CalendarTime& want, const CalendarTime& got) {
  EXPECT_EQ(want.year, got.year);
  EXPECT_EQ(want.month, got.month);
  EXPECT_EQ(want.day, got.day);
  EXPECT_EQ(want.hour, got.hour);
  EXPECT_EQ(want.minute, got.minute);
  EXPECT_EQ(want.second, got.second);
}

TEST(SetPathTimes, ReadOnlyPathsGetTheirTimeAndStayReadOnly) {
  ScratchFolder dir;
  dir.write("ro.txt", "r");
  std::string file = dir.path("ro.txt");
  // A read-only file cannot be opened for writing, so setting its time means lifting the mark and
  // putting it back afterwards, which the attribute check below confirms.
  ASSERT_TRUE(set_attributes(file.c_str(), nullptr, AttrReadOnly | AttrHidden));
  CalendarTime file_time = some_time();
  set_path_times(file.c_str(), nullptr, &file_time, nullptr, nullptr);
  DirEntry file_entry;
  ASSERT_TRUE(find_entry(file.c_str(), nullptr, &file_entry));
  expect_same_fields(file_time, file_entry.mtime);
  EXPECT_EQ(AttrReadOnly | AttrHidden, get_attributes(file.c_str(), nullptr) & (AttrReadOnly | AttrHidden));

  std::string folder = dir.path("ro");
  ASSERT_EQ(FileResult::Done, make_folder(folder.c_str(), nullptr, true, AttrReadOnly));
  if (!(get_attributes(folder.c_str(), nullptr) & AttrReadOnly))
    GTEST_SKIP() << "this system keeps no read-only mark on folders (Wine)";
  CalendarTime t = some_time();
  set_path_times(folder.c_str(), nullptr, &t, nullptr, nullptr);
  DirEntry e;
  ASSERT_TRUE(find_entry(folder.c_str(), nullptr, &e));
  expect_same_fields(t, e.mtime);
  EXPECT_TRUE(get_attributes(folder.c_str(), nullptr) & AttrReadOnly);
}

TEST(SetPathTimes, FilesEmptyTimesAndThe9xFamily) {
  ScratchFolder dir;
  dir.write("f.bin", "12345");
  std::string f = dir.path("f.bin");
  CalendarTime t = some_time();
  set_path_times(f.c_str(), nullptr, &t, nullptr, nullptr);
  DirEntry e;
  ASSERT_TRUE(find_entry(f.c_str(), nullptr, &e));
  expect_same_fields(t, e.mtime);

  CalendarTime empty;
  empty.clear();
  CalendarTime bad;
  bad.from_dos(0);  // month 0, day 0: no FILETIME
  // Times that are empty or cannot be converted are passed over, and the stored modification time
  // stays.
  set_path_times(f.c_str(), nullptr, &empty, nullptr, &bad);
  ASSERT_TRUE(find_entry(f.c_str(), nullptr, &e));
  expect_same_fields(t, e.mtime);

  os_version.platform_id = 1;
  CalendarTime later = some_time();
  // A different year, so that a time written by mistake would be noticed: on the 9x family the
  // call must change nothing.
  later.year = 2011;
  set_path_times(f.c_str(), nullptr, &later, nullptr, nullptr);
  os_version.platform_id = -1;
  ASSERT_TRUE(find_entry(f.c_str(), nullptr, &e));
  expect_same_fields(t, e.mtime);
}

TEST(SetFileMtime, FromADosValue) {
  ScratchFolder dir;
  dir.write("m.txt", "m");
  std::string f = dir.path("m.txt");
  // 2009-01-14 13:34:34, with the seconds stored as 17 pairs.
  uint32_t dos = (29u << 25) | (1u << 21) | (14u << 16) | (13u << 11) | (34u << 5) | 17u;
  set_file_mtime(f.c_str(), nullptr, dos);
  DirEntry e;
  ASSERT_TRUE(find_entry(f.c_str(), nullptr, &e));
  EXPECT_EQ(dos, e.mtime.to_dos());
  EXPECT_EQ(34u, e.mtime.second);
  // A missing file is left alone.
  set_file_mtime(dir.path("none.txt").c_str(), nullptr, dos);
  EXPECT_FALSE(dir.exists("none.txt"));
}
