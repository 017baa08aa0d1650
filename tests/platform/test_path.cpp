/*
 * Checks the path helpers mostly through tables of input and expected text, covering drive
 * letters, network shares, both slashes and empty strings. Helpers that return a pointer into
 * their argument go through tail(), which turns the pointer into comparable text. Helpers that
 * edit in place get a fresh copy of the input in a local buffer, and those with a size argument
 * are tried at the exact limit and just past it. The last test covers the reduction of a stored
 * name to a relative one.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/path.h"
#include "platform/wstr.h"

// Turns a null result into "<null>", since a std::string cannot be built from null and the tables
// need a way to expect "no extension". The lambdas passed as fn capture nothing, so they convert
// to a plain function pointer.
static std::string tail(const char* path, const char* (*fn)(const char*)) {
  const char* p = fn(path);
  return p ? std::string(p) : std::string("<null>");
}

TEST(Path, PointToName) {
  struct Case {
    const char *path, *name;
  } cases[] = {
      {"C:\\dir\\file.txt", "file.txt"}, {"C:file", "file"}, {"dir\\", ""}, {"file", "file"},
      {"", ""},                          {"a/b\\c", "c"},    {"C:", ""},    {"\\\\srv\\share", "share"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tail(c.path, [](const char* p) -> const char* { return point_to_name(p); }), c.name) << c.path;
  const wchar16* w = u"C:\\dir/f.txt";
  EXPECT_EQ(point_to_name_w(w), w + 7);
}

TEST(Path, ExtensionAndLastChar) {
  // The extension starts at the last dot of the last component and includes that dot. A dot in a
  // folder name does not count, and ".profile" is extension from start to end.
  struct Case {
    const char *path, *ext;
  } cases[] = {
      {"archive.tar.gz", ".gz"}, {"dir.d\\file", "<null>"}, {".profile", ".profile"}, {"a.b\\c.txt", ".txt"},
      {"noext", "<null>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tail(c.path, [](const char* p) -> const char* { return get_ext(p); }), c.ext) << c.path;
  const char* p = "abc";
  EXPECT_EQ(last_char(p), p + 2);
  const char* empty = "";
  // An empty string gives back its own start, not the byte before it.
  EXPECT_EQ(last_char(empty), empty);
}

TEST(Path, SetExt) {
  // The new extension is passed without its dot, and null removes the old one. In "d.x\f" the dot
  // belongs to the folder, so ".y" is appended instead of replacing anything.
  struct Case {
    const char *path, *ext, *result;
  } cases[] = {
      {"a.txt", "bak", "a.bak"}, {"a", "bak", "a.bak"}, {"a.txt", nullptr, "a"},
      {"a", nullptr, "a"},       {"d.x\\f", "y", "d.x\\f.y"},
  };
  for (const Case& c : cases) {
    char buf[PathCapacity];
    strcpy(buf, c.path);
    set_ext(buf, c.ext);
    EXPECT_STREQ(buf, c.result) << c.path;
  }
}

TEST(Path, RootSlashAndRemoveName) {
  // A drive root gets its backslash even when the path is relative to the drive, as "c:rel" shows.
  // A network root needs both server and share, and ends in a backslash only if the path has one
  // there.
  struct RootCase {
    const char *path, *root;
  } roots[] = {
      {"C:\\x", "C:\\"},  {"c:rel", "c:\\"}, {"\\\\srv\\share\\x", "\\\\srv\\share\\"}, {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\\\srv", ""},    {"rel\\x", ""},    {"1:\\x", ""},
  };
  for (const RootCase& c : roots) {
    char root[PathCapacity];
    EXPECT_STREQ(path_root(c.path, root), c.root) << c.path;
  }
  // Only a backslash counts as a closing slash, so "dir/" becomes "dir/\". Removing the name also
  // drops the separator before it, except where that would change the root: "C:\file" leaves
  // "C:\", while "dir\file" leaves "dir".
  struct EditCase {
    const char *path, *slashed, *removed;
  } edits[] = {
      {"", "", ""},
      {"C:", "C:\\", "C:"},
      {"dir/", "dir/\\", "dir"},
      {"C:\\dir\\file", "C:\\dir\\file\\", "C:\\dir"},
      {"C:\\file", "C:\\file\\", "C:\\"},
      {"\\file", "\\file\\", "\\"},
      {"dir\\file", "dir\\file\\", "dir"},
      {"file", "file\\", ""},
      {"C:file", "C:file\\", "C:"},
      {"C:\\", "C:\\", "C:\\"},
  };
  for (const EditCase& c : edits) {
    char buf[PathCapacity];
    strcpy(buf, c.path);
    add_slash(buf);
    EXPECT_STREQ(buf, c.slashed) << c.path;
    // add_slash changed the buffer, so the input is copied again before the second edit.
    strcpy(buf, c.path);
    remove_name(buf);
    EXPECT_STREQ(buf, c.removed) << c.path;
  }
}

TEST(Path, FolderPartAndSlashes) {
  char out[8];
  folder_part("dir\\sub\\file", out, sizeof out);
  EXPECT_STREQ(out, "dir\\sub");  // seven characters fit, the separator does not
  // Here the separator fits and is kept: "dir/" needs 4 of the 7 usable characters.
  folder_part("dir/file", out, sizeof out);
  EXPECT_STREQ(out, "dir/");
  folder_part("file", out, sizeof out);
  EXPECT_STREQ(out, "");

  char src[] = "a/b/c";
  // Five characters and the terminator, an exact fit.
  char dst[6];
  EXPECT_EQ(slashes_to_backslashes(src, dst, sizeof dst), dst);
  EXPECT_STREQ(dst, "a\\b\\c");
  EXPECT_STREQ(src, "a/b/c");
  char small[5] = "xxxx";
  EXPECT_EQ(slashes_to_backslashes(src, small, sizeof small), small);
  EXPECT_STREQ(small, "");  // too long for the destination: empty, nothing partial
  // Without a destination the source itself is converted and returned; the check above shows that
  // it was untouched until now.
  EXPECT_EQ(slashes_to_backslashes(src, nullptr, 0), src);
  EXPECT_STREQ(src, "a\\b\\c");

  wchar16 wsrc[] = u"x/y";
  wchar16 wdst[4];
  wide_slashes_to_backslashes(wsrc, wdst, 4);
  EXPECT_EQ(std::u16string(wdst), u"x\\y");
  wchar16 wsmall[3] = {1, 1, 1};
  EXPECT_EQ(wide_slashes_to_backslashes(wsrc, wsmall, 3), wsmall);
  EXPECT_EQ(wsmall[0], 0);
}

TEST(Path, WildcardsDriveAndWidePath) {
  EXPECT_TRUE(has_wildcards("*.txt", nullptr));
  EXPECT_FALSE(has_wildcards(nullptr, nullptr));
  EXPECT_FALSE(has_wildcards("a?", u"plain"));  // the UTF-16 name decides when it is given
  EXPECT_TRUE(has_wildcards("plain", u"a?"));
  // An empty UTF-16 name counts as not given, so the narrow name decides.
  EXPECT_TRUE(has_wildcards("a?", u""));
  EXPECT_TRUE(is_drive_path("c:\\"));
  EXPECT_TRUE(is_drive_path("i:x"));
  EXPECT_FALSE(is_drive_path("1:\\"));
  EXPECT_FALSE(is_drive_path("c"));

  wchar16 out[PathCapacity];
  // The expected character relies on an ANSI code page that maps 0xE9 to U+00E9, as 1252 does.
  EXPECT_EQ(std::u16string(to_wide_path("caf\xE9", nullptr, out)), u"caf\u00E9");
  EXPECT_EQ(std::u16string(to_wide_path("ignored", u"\u4E2D.txt", out)), u"\u4E2D.txt");
  EXPECT_EQ(std::u16string(to_wide_path("from ansi", u"", out)), u"from ansi");
}

TEST(Path, StripUnsafePath) {
  // Whatever stands before a ".." component goes along with it, and the start is then stripped
  // again: "C:\..\D:\x" loses "C:\", then "..\", then "D:\", leaving "x". A colon matters only as
  // the second character of what remains, so "dir/c:d" stays whole. A share prefix is removed when
  // written with backslashes; with forward slashes just the leading ones go.
  struct Case {
    const char *name, *safe;
  } cases[] = {
      {"..\\..\\x", "x"},
      {"../../evil.txt", "evil.txt"},
      {"C:\\Windows\\x", "Windows\\x"},
      {"C:/x/y.txt", "x/y.txt"},
      {"\\\\srv\\share\\x", "x"},
      {"//srv/share/z.txt", "srv/share/z.txt"},
      {"a\\..\\b", "b"},
      {"a/b/../c", "c"},
      {"./x", "x"},
      {".hidden\\x", ".hidden\\x"},
      {"..", ""},
      {"...", "..."},
      {"\\\\\\", ""},
      {"/", ""},
      {"C:..\\x", "x"},
      {"a:b.txt", "b.txt"},
      {"dir/c:d", "dir/c:d"},
      {"C:\\..\\D:\\x", "x"},
      {"ok\\name.txt", "ok\\name.txt"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[PathCapacity];
    EXPECT_STREQ(strip_unsafe_path(c.name, out), c.safe) << c.name;
    EXPECT_STREQ(out, c.safe) << c.name;
  }
  char inplace[PathCapacity] = "..\\..\\in\\place";
  // Source and destination may be the same buffer.
  strip_unsafe_path(inplace, inplace);
  EXPECT_STREQ(inplace, "in\\place");
}
