/*
 * Checks the look-up of a single path and the listing of a folder by mask, both of which fill a
 * DirEntry with the full name, size, time and folder mark. The look-up refuses wildcards before it
 * asks the system. The scanner takes a mask, starts its search on the first next_entry, and is
 * closed by the caller. Below it, search_step carries the search handle from call to call. Each
 * path can be given in 8-bit or UTF-16 form, and which one counts depends on the platform family.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "file_fixture.h"
#include "platform/dir_scan.h"
#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "platform/str.h"

#ifdef _WIN32
#include <winioctl.h>
#else
#include <unistd.h>
#endif

// Collects a whole scan as a set, since the order in which the system lists names is not fixed.
// Folders get a trailing backslash to tell them from files.
static std::set<std::string> scan(const char* mask, const wchar16* mask_wide = nullptr) {
  DirScanner s;
  if (mask_wide) {
    // Copies the terminator too, and has to run before set_mask, which keeps a UTF-16 mask that is
    // already there.
    for (int i = 0; (s.mask_wide[i] = mask_wide[i]) != 0; ++i) {
    }
  }
  s.set_mask(mask);
  std::set<std::string> names;
  DirEntry e;
  while (s.next_entry(&e)) names.insert(std::string(e.name) + (e.is_folder ? "\\" : ""));
  s.close_scan();
  return names;
}

TEST(FindEntry, WildcardsAreRefusedWithoutAsking) {
  ScratchFolder dir;
  dir.write("a.txt", "a");
  DirEntry e;
  sys_set_last_error(12345);  // a failing search would overwrite it
  EXPECT_FALSE(find_entry(dir.path("a?txt").c_str(), nullptr, &e));
  EXPECT_FALSE(find_entry(dir.path("*.txt").c_str(), nullptr, &e));
  const wchar16 wide[] = u"C:\\*";
  EXPECT_FALSE(find_entry(dir.path("a.txt").c_str(), wide, &e));  // the UTF-16 path is the one tested
  EXPECT_EQ(12345u, sys_last_error());
  // A refused look-up writes nothing, so the entry still has the empty state it was constructed
  // with.
  EXPECT_STREQ("", e.name);
  EXPECT_EQ(0u, e.mtime.year);
#ifndef _WIN32
  // The host allows "?" in a name: the file exists and is still not looked up.
  dir.write("b?c", "x");
  EXPECT_FALSE(find_entry(dir.path("b?c").c_str(), nullptr, &e));
#endif
}

TEST(FindEntry, FilesAndFolders) {
  ScratchFolder dir;
  dir.write("five.bin", "12345");
  ASSERT_EQ(FileResult::Done, make_folder(dir.path("sub").c_str(), nullptr, false, 0));
  DirEntry e;
  ASSERT_TRUE(find_entry(dir.path("five.bin").c_str(), nullptr, &e));
  EXPECT_EQ(dir.path("five.bin"), e.name);
  EXPECT_EQ(5u, e.size);
  EXPECT_FALSE(e.is_folder);
  EXPECT_NE(0u, e.mtime.year);
  ASSERT_TRUE(find_entry(dir.path("sub").c_str(), nullptr, &e));
  EXPECT_TRUE(e.is_folder);
  EXPECT_EQ(dir.path("sub"), e.name);
  EXPECT_FALSE(find_entry(dir.path("none").c_str(), nullptr, &e));
  EXPECT_FALSE(find_entry(dir.path("none\\deeper").c_str(), nullptr, &e));
  EXPECT_EQ(dir.path("sub"), e.name);  // a failed look-up leaves the entry alone
}

TEST(FindEntry, SizeAboveFourGigabytes) {
  ScratchFolder dir;
  // Equal to 0x140000003. A size that lost its upper 32 bits would read as 1,073,741,827.
  const uint64_t size = (5ull << 30) + 3;
  std::string native = dir.native_path("big.bin");
#ifdef _WIN32
  HANDLE h = CreateFileA(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  DWORD ignored;
  // The result is ignored because sparseness just saves disk space; the length is set either way.
  DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts or extends at the current position, so the pointer has to move first.
  ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(h));
  CloseHandle(h);
#else
  dir.write("big.bin", "");
  ASSERT_EQ(0, truncate(native.c_str(), static_cast<off_t>(size)));  // sparse
#endif
  DirEntry e;
  ASSERT_TRUE(find_entry(dir.path("big.bin").c_str(), nullptr, &e));
  EXPECT_EQ(size, e.size);
  DiskFile f;
  ASSERT_TRUE(f.open(dir.path("big.bin").c_str(), nullptr, false, false));
  EXPECT_EQ(static_cast<int64_t>(size), f.length());
  // The target lies above 4 GiB as well, so both the seek and the reported position need all 64
  // bits.
  f.seek(-22, SeekOrigin::End);
  EXPECT_EQ(static_cast<int64_t>(size - 22), f.tell());
  f.close();
}

TEST(DirScanner, MasksFullNamesAndNoDotEntries) {
  ScratchFolder dir;
  dir.write("one.txt", "1");
  dir.write("two.TXT", "2");
  dir.write("three.dat", "3");
  dir.write("noext", "4");
  ASSERT_EQ(FileResult::Done, make_folder(dir.path("sub").c_str(), nullptr, false, 0));
  std::string w = dir.win + "\\";
  // Matching ignores case, but the name comes back as it is stored.
  EXPECT_EQ((std::set<std::string>{w + "one.txt", w + "two.TXT"}), scan((w + "*.txt").c_str()));
  EXPECT_EQ((std::set<std::string>{w + "one.txt", w + "two.TXT", w + "three.dat", w + "noext", w + "sub\\"}),
            scan((w + "*").c_str()));
  // Two "?" after the "t" fit "two" but not "three".
  EXPECT_EQ((std::set<std::string>{w + "two.TXT"}), scan((w + "t??.*").c_str()));
  EXPECT_TRUE(scan((w + "t?.txt").c_str()).empty());  // "?" stands for exactly one character
#ifdef SFX_HOST
  // Windows lists the names without extension for "*."; Wine lists every name.
  EXPECT_EQ((std::set<std::string>{w + "noext", w + "sub\\"}), scan((w + "*.").c_str()));
#endif
  EXPECT_TRUE(scan((w + "*.zip").c_str()).empty());
  EXPECT_TRUE(scan((w + "missing\\*").c_str()).empty());
  EXPECT_TRUE(scan("").empty());
  dir.enter();
  // The folder part of the mask is put before each name; a mask without one gives bare names.
  EXPECT_EQ((std::set<std::string>{"one.txt", "two.TXT"}), scan("*.txt"));
}

TEST(DirScanner, NameOutsideTheAnsiCodePage) {
  ScratchFolder dir;
  // Replaces the first three characters of the path with the UTF-16 drive prefix and widens the
  // rest one by one, which is right for ASCII characters.
  std::u16string wide = u"C:\\" + std::u16string(dir.win.begin() + 3, dir.win.end()) + u"\\\u0436.txt";
  DiskFile f;
  ASSERT_TRUE(f.create(nullptr, reinterpret_cast<const wchar16*>(wide.c_str()), false));
  f.close();
  std::string w = dir.win + "\\";
  // The Cyrillic letter has no form in code page 1252, so the 8-bit name shows "?" in its place.
  EXPECT_EQ((std::set<std::string>{w + "?.txt"}), scan((w + "*.txt").c_str()));
  // A UTF-16 mask the owner set stays when the 8-bit one is given afterwards.
  std::u16string wide_mask = u"C:\\" + std::u16string(dir.win.begin() + 3, dir.win.end()) + u"\\\u0436*";
  // The 8-bit mask matches no file here, so a hit can only come from the UTF-16 one.
  EXPECT_EQ((std::set<std::string>{w + "?.txt"}),
            scan((w + "nothing*").c_str(), reinterpret_cast<const wchar16*>(wide_mask.c_str())));
}

TEST(DirScanner, ASecondMaskReplacesTheFirst) {
  ScratchFolder dir;
  dir.write("a.txt", "1");
  dir.write("b.dat", "2");
  std::string w = dir.win + "\\";
  DirScanner s;
  DirEntry e;
  s.set_mask((w + "*.txt").c_str());
  ASSERT_TRUE(s.next_entry(&e));
  EXPECT_EQ(w + "a.txt", e.name);
  // Given while the first search is still open. The next call must start over with the new mask
  // instead of going on with the old handle.
  s.set_mask((w + "*.dat").c_str());
  ASSERT_TRUE(s.next_entry(&e));
  EXPECT_EQ(w + "b.dat", e.name);
  EXPECT_FALSE(s.next_entry(&e));
  // Asking again after the end must not start the same search anew.
  EXPECT_FALSE(s.next_entry(&e));
  s.close_scan();
}

TEST(SearchStep, The9xFamilySearchesWithEightBitNames) {
  ScratchFolder dir;
  dir.write("x.txt", "1");
  os_version.platform_id = 1;
  DirEntry e;
  std::string w = dir.win + "\\";
  // An invalid handle starts a search and a valid one continues it.
  SysHandle h = search_step(SysInvalidHandle, (w + "*.txt").c_str(), nullptr, &e);
  ASSERT_NE(SysInvalidHandle, h);
  EXPECT_EQ(w + "x.txt", e.name);
  // The end of the list is reported by an invalid handle, yet the search handle stays open, so the
  // caller keeps h and closes it. The entry still holds the last match.
  EXPECT_EQ(SysInvalidHandle, search_step(h, (w + "*.txt").c_str(), nullptr, &e));
  EXPECT_EQ(w + "x.txt", e.name);
  sys_find_close(h);
  // Without an 8-bit pattern the UTF-16 one is converted.
  std::u16string wide = u"C:\\" + std::u16string(dir.win.begin() + 3, dir.win.end()) + u"\\x.*";
  h = search_step(SysInvalidHandle, "", reinterpret_cast<const wchar16*>(wide.c_str()), &e);
  ASSERT_NE(SysInvalidHandle, h);
  sys_find_close(h);
}

#ifndef _WIN32
// Windows cannot search a path this long without the \\?\ form; the host can, which shows that a
// found name beyond 1,023 characters is cut instead of overrunning the entry.
TEST(SearchStep, LongCombinationsAreCut) {
  ScratchFolder dir;
  std::string rel;
  // Five names of 190 characters and four separators make 954, which keeps the mask under 1,024;
  // the 200-character file name then takes the full name past it.
  for (int i = 0; i < 5; ++i) {
    rel += (i ? "/" : "") + std::string(190, static_cast<char>('a' + i));
    std::filesystem::create_directory(dir.native_path(rel));
  }
  dir.write(rel + "/" + std::string(200, 'z'), "z");
  std::string mask = dir.win + "\\" + rel + "\\*";
  for (char& c : mask)
    if (c == '/') c = '\\';
  ASSERT_LT(mask.size(), 1024u);
  DirScanner s;
  s.set_mask(mask.c_str());
  DirEntry e;
  ASSERT_TRUE(s.next_entry(&e));
  EXPECT_EQ(1023u, str_length(e.name));
  // Leaves out the final "*": the part before it must have been copied unchanged ahead of the cut.
  EXPECT_EQ(0, mask.compare(0, mask.size() - 1, e.name, mask.size() - 1));
  s.close_scan();
}
#endif
