/*
 * Checks the two levels of name matching with tables: wildcard_match compares one pattern with one
 * name, and match_mask applies a mask to a member's path, folder included. Both ignore letter case
 * here. A failing case prints its pattern and name.
 */
#include <gtest/gtest.h>

#include "platform/wildcard.h"
#include "test_support.h"

TEST(WildcardMatch, Table) {
  // A dot at the end of a pattern also matches a name without an extension, so "*." accepts
  // "readme" but not "a.b". A star has to try later positions: in "a.b.tat" the first dot does not
  // fit ".t?t", the second does.
  struct Case {
    const char *pattern, *name;
    bool match;
  } cases[] = {
      {"*.txt", "A.TXT", true},
      {"*.txt", "a.txt.bak", false},
      {"*.t?t", "a.b.tat", true},
      {"*.", "readme", true},
      {"*.", "a.b", false},
      {"*.", "trailing.", true},
      {"*.*", "readme", true},
      {"abc.*", "abc", true},
      {"abc.", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abc", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"*.txt", "txt", false},
      {"*.txt", ".txt", true},
      {"*x*", "abxcd", true},
      {"*x*", "abcd", false},
      {"*.tar.gz", "a.tar.gz", true},
      {"*.tar.gz", "a.b.tar.gz", true},
      {"se*.exe", "SETUP.EXE", true},
      {"?", "", false},
      {"a*b", "aXXb", true},
      {"a*b", "aXXbc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(MatchMask, Table) {
  // Names whose last component starts with "__kiv_" in either case are never matched by "*";
  // "__kiv" lacks the final underscore and is. A mask naming a folder must end at a separator in
  // the name, so "dir" does not cover "directory\x".
  struct Case {
    const char *mask, *name;
    bool match;
  } cases[] = {
      {"*", "dir\\file.txt", true},
      {"*", "dir\\__KIV_temp", false},
      {"*", "__kiv_x", false},
      {"*", "__kiv", true},
      {"*", "file", true},
      {"dir", "dir\\file.txt", true},   // names a folder that holds the member
      {"dir", "DIR/sub/file", true},
      {"dir", "directory\\x", false},
      {"dir\\file.txt", "DIR\\FILE.TXT", true},
      {"dir\\*.txt", "dir\\a.txt", true},
      {"dir\\*.txt", "other\\a.txt", false},
      {"*\\a.txt", "x\\a.txt", true},    // a wildcard in the folder matches the whole name
      {"sub\\x", "other\\x", false},
      {"dir\\", "dir\\x", true},       // the whole mask equals the member's folder
  };
  for (const Case& c : cases)
    EXPECT_EQ(match_mask(c.mask, c.name, MatchIgnoreCase), c.match) << c.mask << " ~ " << c.name;
}
