/*
 * Checks the file object and the table of open files behind it. A successful open or create enters
 * the object in a free slot, and close or destruction takes it out. A file that was created and is
 * still open when its object is destroyed is deleted, while one closed normally stays.
 * close_all_files walks the table and treats registered files as abandoned, so new ones are
 * removed. The fatal rule ends the process, so it is observed from outside through a separate
 * probe program and its exit code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_fixture.h"
#include "platform/dir_scan.h"
#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "platform/file_table.h"
#include "platform/str.h"
#include "platform/wstr.h"

// Empty slots are null and may lie between used ones, so the whole table is counted.
static int registered_count() {
  int n = 0;
  for (DiskFile* f : open_file_table) n += f != nullptr;
  return n;
}

static bool is_registered(const DiskFile* file) {
  for (DiskFile* f : open_file_table)
    if (f == file) return true;
  return false;
}

TEST(DiskFile, OpenMissingChangesNothingCreateMakesAnEmptyFile) {
  ScratchFolder dir;
  dir.write("first.txt", "1");
  DiskFile f;
  std::string first = dir.path("first.txt"), missing = dir.path("missing.txt");
  ASSERT_TRUE(f.open(first.c_str(), nullptr, false, false));
  EXPECT_TRUE(is_registered(&f));
  EXPECT_TRUE(f.close());
  EXPECT_FALSE(is_registered(&f));
  EXPECT_FALSE(f.open(missing.c_str(), nullptr, false, false));
  EXPECT_EQ(SysInvalidHandle, f.handle);
  // The name of the last successful open stays; a failed one does not overwrite it.
  EXPECT_EQ(first, f.name);
  EXPECT_FALSE(f.is_new);
  EXPECT_FALSE(is_registered(&f));

  ASSERT_TRUE(f.create(missing.c_str(), nullptr, false));
  EXPECT_TRUE(f.is_new);
  EXPECT_EQ(0, f.length());
  EXPECT_TRUE(f.close());
  EXPECT_TRUE(dir.exists("missing.txt"));
}

TEST(DiskFile, DestroyedOpenAfterCreateLeavesNoFileClosedItStays) {
  ScratchFolder dir;
  {
    DiskFile f;
    ASSERT_TRUE(f.create(dir.path("gone.tmp").c_str(), nullptr, true));
    ASSERT_TRUE(dir.exists("gone.tmp"));
  }
  EXPECT_FALSE(dir.exists("gone.tmp"));
  {
    DiskFile f;
    ASSERT_TRUE(f.create(dir.path("kept.tmp").c_str(), nullptr, false));
    EXPECT_TRUE(f.close());
  }
  EXPECT_TRUE(dir.exists("kept.tmp"));
  {
    DiskFile f;  // opened, not created: destroying closes and keeps it
    ASSERT_TRUE(f.open(dir.path("kept.tmp").c_str(), nullptr, false, true));
  }
  EXPECT_TRUE(dir.exists("kept.tmp"));
  // Destruction must clear the slot, or the table would keep a pointer to a dead object.
  EXPECT_EQ(0, registered_count());
}

TEST(DiskFile, SharingModes) {
  ScratchFolder dir;
  std::string name = dir.path("shared.tmp");
  DiskFile writer, reader;
  ASSERT_TRUE(writer.create(name.c_str(), nullptr, false));
  EXPECT_FALSE(reader.open(name.c_str(), nullptr, true, false));  // created without sharing
  EXPECT_TRUE(writer.close());
  // Creating over an existing file is allowed; this time the third argument lets others open it.
  ASSERT_TRUE(writer.create(name.c_str(), nullptr, true));
  // Sharing has to agree both ways: the new opener must also tolerate the access that the first
  // one already holds.
  EXPECT_FALSE(reader.open(name.c_str(), nullptr, false, false));  // the reader would shut out the writer
  EXPECT_TRUE(reader.open(name.c_str(), nullptr, true, false));
  EXPECT_TRUE(reader.close());
  EXPECT_TRUE(writer.close());
}

TEST(DiskFile, CloseCountsEveryCallAndSeekOnClosedIsANoOp) {
  DiskFile f;
  EXPECT_TRUE(f.close());
  EXPECT_TRUE(f.close());
  // Both calls had nothing to close and still counted.
  EXPECT_EQ(2u, f.close_count);
  EXPECT_TRUE(f.seek_raw(100, SeekOrigin::Begin));
  EXPECT_FALSE(f.is_device());
}

TEST(DiskFile, SeekTellLengthAndRead) {
  ScratchFolder dir;
  std::string content;
  // A changing byte pattern, so that data read from a wrong position does not match.
  for (int i = 0; i < 1000; ++i) content += static_cast<char>(i * 7);
  dir.write("k.bin", content);
  DiskFile f;
  ASSERT_TRUE(f.open(dir.path("k.bin").c_str(), nullptr, false, false));
  f.seek(-22, SeekOrigin::End);
  EXPECT_EQ(978, f.tell());
  char buffer[64];
  // A short read returns the number of bytes it got: from 978 to the end of 1,000 there are 22.
  EXPECT_EQ(22, f.read(buffer, sizeof(buffer)));
  EXPECT_EQ(0, std::string(buffer, 22).compare(content.substr(978)));
  EXPECT_EQ(0, f.read(buffer, sizeof(buffer)));  // end of file
  f.seek(10, SeekOrigin::Begin);
  EXPECT_EQ(1000, f.length());
  // Asking for the length must not move the position.
  EXPECT_EQ(10, f.tell());
  f.seek(-4, SeekOrigin::Current);
  EXPECT_EQ(6, f.tell());
  EXPECT_FALSE(f.seek_raw(-2000, SeekOrigin::End));  // before the start
  EXPECT_FALSE(f.seek_raw(-1, SeekOrigin::Begin));
  f.report_errors = false;
  // The two refused seeks left the position at 6.
  EXPECT_EQ(6, f.tell());
  EXPECT_FALSE(f.is_device());
  // Positions above 4 GiB pass both halves through.
  EXPECT_TRUE(f.seek_raw(0x123456789ll, SeekOrigin::Begin));
  // Beyond the end of a 1,000-byte file, which is allowed: seeking alone does not make the file
  // longer. The upper half is 1 and the lower half 0x23456789.
  EXPECT_EQ(0x123456789ll, f.tell());
}

TEST(DiskFile, ReadOfAWriteOnlyHandleFailsWithoutReportErrors) {
  ScratchFolder dir;
  dir.write("w.bin", "abc");
  DiskFile f;
  ASSERT_TRUE(f.open(dir.path("w.bin").c_str(), nullptr, true, false));  // shared: a writer may join
  SysHandle saved = f.handle;
  // Puts a handle without read access under the object, so that its reads are bound to fail. Its
  // share mode has to admit the reading handle that is still open.
  f.handle = sys_create_file_a(dir.path("w.bin").c_str(), SysGenericWrite, SysShareRead | SysShareWrite,
                               SysOpenExisting, 0);
  ASSERT_NE(SysInvalidHandle, f.handle);
  // Must be off before the failing read: the file is registered, and with reporting on the failure
  // would end the process instead of returning -1.
  f.report_errors = false;
  char c;
  EXPECT_EQ(-1, f.read(&c, 1));
  EXPECT_EQ(-1, f.read_raw(&c, 1));
  sys_close_handle(f.handle);
  // The object gets its own handle back so that it closes the right one. That handle has not
  // moved, so the next read returns the first byte.
  f.handle = saved;
  f.report_errors = true;
  EXPECT_EQ(1, f.read(&c, 1));
  EXPECT_EQ('a', c);
}

TEST(DiskFile, UnicodeNameAndTheNamePairRule) {
  ScratchFolder dir;
  std::u16string wide = u"C:\\" + std::u16string(dir.win.begin() + 3, dir.win.end()) + u"\\\u0436-\u00e9.txt";
  const wchar16* w = reinterpret_cast<const wchar16*>(wide.c_str());
  DiskFile made;
  ASSERT_TRUE(made.create(nullptr, w, false));
  EXPECT_TRUE(made.close());
  EXPECT_EQ(wide.size(), wstr_length(made.name_wide));
  EXPECT_EQ(dir.path("?-\xe9.txt"), made.name);  // the ANSI conversion: no 1252 form for the Cyrillic letter

  DiskFile f;
  ASSERT_TRUE(f.open(nullptr, w, false, false));
  EXPECT_EQ(dir.path("?-\xe9.txt"), f.name);
  f.close();

  // On the 9x family the 8-bit name counts even when a UTF-16 name is given.
  dir.write("plain.txt", "p");
  os_version.platform_id = 1;
  // The UTF-16 name belongs to another existing file, so the next case uses a missing one to tell
  // the two apart for certain.
  EXPECT_TRUE(f.open(dir.path("plain.txt").c_str(), w, false, false));
  f.close();
  // -1 makes the next version query ask the system again, which answers with the NT family. There
  // the UTF-16 name wins, and the open fails although plain.txt exists.
  os_version.platform_id = -1;
  const wchar16 missing[] = u"C:\\no-such-folder-here\\x";
  EXPECT_FALSE(f.open(dir.path("plain.txt").c_str(), missing, false, false));
}

TEST(DiskFile, SetTimesEmptyChangesNothing) {
  ScratchFolder dir;
  dir.write("t.txt", "t");
  DiskFile f;
  ASSERT_TRUE(f.open(dir.path("t.txt").c_str(), nullptr, false, true));
  CalendarTime t;
  // 2010-07-04 10:20:30. The seconds are stored as 15 pairs, so the value survives the comparison
  // in DOS form exactly.
  t.from_dos((30u << 25) | (7u << 21) | (4u << 16) | (10u << 11) | (20u << 5) | 15u);
  ASSERT_TRUE(f.set_times(&t, nullptr, nullptr));
  CalendarTime empty;
  empty.clear();
  // An empty time counts as success and leaves the stored one in place.
  EXPECT_TRUE(f.set_times(&empty, nullptr, nullptr));
  f.close();
  DirEntry e;
  ASSERT_TRUE(find_entry(dir.path("t.txt").c_str(), nullptr, &e));
  EXPECT_EQ(t.to_dos(), e.mtime.to_dos());
}

// The table has 256 slots. A file opened when it is full still works, but close_all_files cannot
// reach it.
TEST(FileTable, TheTwoHundredFiftySeventhFileIsNotRegistered) {
  ScratchFolder dir;
  dir.write("many.txt", "m");
  ASSERT_EQ(0, registered_count());
  std::vector<DiskFile*> files;
  for (int i = 0; i < 257; ++i) {
    files.push_back(new DiskFile);
    ASSERT_TRUE(files.back()->open(dir.path("many.txt").c_str(), nullptr, true, false)) << i;
  }
  EXPECT_EQ(256, registered_count());
  EXPECT_FALSE(is_registered(files[256]));
  EXPECT_TRUE(close_all_files());
  EXPECT_EQ(0, registered_count());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(SysInvalidHandle, files[i]->handle);
  EXPECT_NE(SysInvalidHandle, files[256]->handle);
  // Closing through the table also turns reporting off on each object it reaches; the unregistered
  // one keeps its setting.
  EXPECT_FALSE(files[0]->report_errors);
  EXPECT_TRUE(files[256]->report_errors);
  for (DiskFile* f : files) delete f;
}

// Unlike a plain close, which keeps a created file, closing through the table removes it.
TEST(FileTable, CloseAllDeletesNewFilesAndKeepsOldOnes) {
  ScratchFolder dir;
  dir.write("old.txt", "o");
  DiskFile old_file, new_file;
  ASSERT_TRUE(old_file.open(dir.path("old.txt").c_str(), nullptr, false, false));
  ASSERT_TRUE(new_file.create(dir.path("new.tmp").c_str(), nullptr, false));
  EXPECT_EQ(2, registered_count());
  EXPECT_TRUE(close_all_files());
  // Back to zero, so that later closes behave normally again.
  EXPECT_EQ(0u, closing_all);
  EXPECT_TRUE(dir.exists("old.txt"));
  EXPECT_FALSE(dir.exists("new.tmp"));
  EXPECT_EQ(0, registered_count());
}

TEST(FileTable, FailedCloseDuringCloseAllKeepsTheSlot) {
  ScratchFolder dir;
  dir.write("bad.txt", "b");
  DiskFile* f = new DiskFile;
  ASSERT_TRUE(f->open(dir.path("bad.txt").c_str(), nullptr, false, false));
  sys_close_handle(f->handle);  // the handle goes bad under the object
  EXPECT_FALSE(close_all_files());
  EXPECT_TRUE(is_registered(f));
  // The object gives up its handle even though closing failed, while the slot stays taken until
  // the destructor clears it.
  EXPECT_EQ(SysInvalidHandle, f->handle);
  delete f;  // and it does not outlive its object
  EXPECT_EQ(0, registered_count());
}

// The fatal rule: a failed read, seek or close of a registered file ends the process with exit
// code 2 after every registered file is closed (a created one removed).
#ifdef _WIN32
static std::string probe_path() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string s = self;
  return s.substr(0, s.find_last_of('\\') + 1) + "fatal_read_probe.exe";
}

// Returns the probe's exit code, or -1 if it could not be started. CreateProcess takes a writable
// command line, hence the address of the string's own buffer. Both handles it returns have to be
// closed.
static int run_probe(const std::string& folder, const char* mode) {
  std::string command = "\"" + probe_path() + "\" \"" + folder + "\" " + mode;
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}
#else
#include <sys/wait.h>

// Finds the probe beside the running test program. A probe that was killed by a signal gives -1,
// so a crash is not mistaken for an exit code of 2.
static int run_probe(const std::string& folder, const char* mode) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string probe = self.substr(0, self.find_last_of('/') + 1) + "fatal_read_probe";
  std::string command = "'" + probe + "' '" + folder + "' " + mode;
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

TEST(FatalRule, FailuresOfARegisteredFileEndTheProcessWithTwo) {
  for (const char* mode : {"read", "closed-read", "seek", "close"}) {
    // A new folder for each mode, so that files left by one run cannot affect the next.
    ScratchFolder dir;
    dir.write("source.bin", "0123456789");
    EXPECT_EQ(2, run_probe(dir.native, mode)) << mode;
    EXPECT_FALSE(dir.exists("fresh.tmp")) << mode;  // closed and deleted on the fatal path
    EXPECT_TRUE(dir.exists("source.bin")) << mode;
  }
  ScratchFolder dir;
  dir.write("source.bin", "0123456789");
  EXPECT_EQ(0, run_probe(dir.native, "none"));  // the probe itself ends normally otherwise
  // The control run: with no failure the created file stays, so its absence above is due to the
  // fatal path.
  EXPECT_TRUE(dir.exists("fresh.tmp"));
}
