/*
 * Runs the stream layer against real files in a scratch folder: open by mode, read, write, seek,
 * tell and close. Reads and writes return whole items, while seek and close return a FileResult,
 * so the tests check counts for the former and Done or Failed for the latter. A failed open gives
 * null, which is why ASSERT_NE guards a stream before its first use. The cases that need a special
 * device or a failing heap are built for the host only.
 */
#include <gtest/gtest.h>

#include <string>

#include "file_fixture.h"
#include "platform/file_system.h"
#include "platform/stream_file.h"

TEST(StreamFile, WriteThenReadBack) {
  ScratchFolder dir;
  std::string name = dir.path("s.bin");
  StreamFile* out = stream_open(name.c_str(), nullptr, "wb", false);
  ASSERT_NE(nullptr, out);
  EXPECT_NE(SysInvalidHandle, stream_handle(out));
  EXPECT_EQ(10u, stream_write("0123456789", 1, 10, out));
  EXPECT_EQ(10u, stream_tell(out));
  char c;
  EXPECT_EQ(0u, stream_read(&c, 1, 1, out));  // "wb" gives no read access
  EXPECT_EQ(FileResult::Done, stream_close(out));

  StreamFile* in = stream_open_ansi(name.c_str(), "rb");
  ASSERT_NE(nullptr, in);
  char buffer[16] = {};
  EXPECT_EQ(4u, stream_read(buffer, 1, 4, in));
  EXPECT_EQ("0123", std::string(buffer, 4));
  // Three bytes before the end of a 10-byte file is position 7, so the next read asks for 16 bytes
  // and gets 3.
  EXPECT_EQ(FileResult::Done, stream_seek(in, -3, SeekOrigin::End));
  EXPECT_EQ(7u, stream_tell(in));
  EXPECT_EQ(3u, stream_read(buffer, 1, 16, in));
  EXPECT_EQ("789", std::string(buffer, 3));
  EXPECT_EQ(0u, stream_read(buffer, 1, 16, in));  // end of file
  EXPECT_EQ(0u, stream_read(buffer, 5, 0, in));  // nothing asked, nothing read
  EXPECT_EQ(FileResult::Failed, stream_seek(in, -1, SeekOrigin::Begin));
  // The refused seek before the start must leave the stream usable.
  EXPECT_EQ(FileResult::Done, stream_seek(in, 3, SeekOrigin::Begin));
  EXPECT_EQ(1u, stream_read(buffer, 4, 2, in));  // whole items only: 7 bytes left, 4-byte items
  EXPECT_EQ(FileResult::Done, stream_close(in));
  EXPECT_EQ(FileResult::Failed, stream_close(nullptr));
}

TEST(StreamFile, ModesAndMissingFiles) {
  ScratchFolder dir;
  std::string name = dir.path("m.txt");
  // Opening for reading must not create the file, which the exists() check below confirms.
  EXPECT_EQ(nullptr, stream_open(name.c_str(), nullptr, "rb", false));
  EXPECT_EQ(nullptr, stream_open_ansi(name.c_str(), "rb"));
  EXPECT_FALSE(dir.exists("m.txt"));
  dir.write("m.txt", "longer content");
  StreamFile* out = stream_open_ansi(name.c_str(), "wb");  // truncates
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(2u, stream_write("ab", 1, 2, out));
  EXPECT_EQ(FileResult::Done, stream_close(out));
  // Reading and writing share one position: the read stops at 2, the write appends there, and tell
  // gives 3. No seek is needed between the two, unlike with C stdio streams.
  StreamFile* both = stream_open(name.c_str(), nullptr, "r+b", true);
  ASSERT_NE(nullptr, both);
  char buffer[8];
  EXPECT_EQ(2u, stream_read(buffer, 1, 8, both));
  EXPECT_EQ(1u, stream_write("c", 1, 1, both));
  EXPECT_EQ(3u, stream_tell(both));
  EXPECT_EQ(FileResult::Done, stream_close(both));
#ifdef SFX_HOST
  // A read-only file cannot be rewritten (Wine run with administrator rights on the host opens it).
  ASSERT_TRUE(set_attributes(name.c_str(), nullptr, AttrReadOnly));
  EXPECT_EQ(nullptr, stream_open(name.c_str(), nullptr, "wb", false));
  // The reason for the failure must still be readable after stream_open has returned null.
  EXPECT_EQ(SysErrorAccessDenied, sys_last_error());
#endif
}

TEST(StreamFile, WideNamesOnNt) {
  ScratchFolder dir;
  // The first three characters of the folder are replaced by "C:\" and the rest is widened byte by
  // byte, which is right only for ASCII folder names. The Cyrillic letter makes the name one that
  // the narrow argument does not carry.
  std::u16string wide = u"C:\\" + std::u16string(dir.win.begin() + 3, dir.win.end()) + u"\\\u0436.bin";
  const wchar16* w = reinterpret_cast<const wchar16*>(wide.c_str());
  StreamFile* out = stream_open("ignored-on-nt.bin", w, "wb", false);
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(FileResult::Done, stream_close(out));
  EXPECT_TRUE(file_exists("", w));
  // When both names are given the wide one is used, so no file may appear under the narrow one.
  EXPECT_FALSE(file_exists("ignored-on-nt.bin", nullptr));
}

#ifdef SFX_HOST
TEST(StreamFile, HostFailures) {
  ScratchFolder dir;
  std::string name = dir.path("a.bin");
  // No heap for the object: the handle is closed again, so the new file can be deleted at once.
  host_fail_allocations_after(0);
  StreamFile* f = stream_open(name.c_str(), nullptr, "wb", false);
  // Ends the forced failure before the checks, so that it covers the one open call.
  host_fail_allocations_after(-1);
  EXPECT_EQ(nullptr, f);
  EXPECT_TRUE(delete_file(name.c_str(), nullptr));
  // A device that is always full: the write call fails.
  StreamFile* full = stream_open_ansi("/dev/full", "wb");
  ASSERT_NE(nullptr, full);
  EXPECT_EQ(0u, stream_write("0123456789", 1, 10, full));
  // Closing succeeds although the write failed, so a caller learns of a full disk from the count
  // that stream_write returns.
  EXPECT_EQ(FileResult::Done, stream_close(full));
}
#endif
