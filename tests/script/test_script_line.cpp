#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mem.h"
#include "platform/sys.h"
#include "script/script_line.h"

namespace {

struct Line {
  std::string keyword;
  std::string value;
  bool had_equals;
  bool was_cut;
};

// Every line of `text` as the command scan sees it (with a value buffer) or as a block reads it.
std::vector<Line> read_lines(const char* text, bool with_value) {
  std::vector<Line> lines;
  std::vector<char> line(ScriptLineSize + 16, '\x7f');
  std::vector<char> value(ScriptValueSize + 16, '\x7f');
  bool had_equals = true;
  bool was_cut = true;
  const char* pos = text;
  while ((pos = read_script_line(pos, line.data(), with_value ? value.data() : nullptr, had_equals, was_cut))) {
    EXPECT_EQ(line[ScriptLineSize], '\x7f');  // the buffers' limits hold
    EXPECT_EQ(value[ScriptValueSize], '\x7f');
    lines.push_back({line.data(), with_value ? value.data() : "", had_equals, was_cut});
  }
  EXPECT_FALSE(had_equals);
  EXPECT_FALSE(was_cut);
  return lines;
}

std::vector<std::string> split_all(const char* value) {
  std::vector<std::string> fields;
  char field[ScriptFieldSize];
  const char* pos = value;
  for (uint32_t i = 0; i < ScriptFieldCount; ++i) {
    pos = split_field(pos, field);
    fields.push_back(field);
  }
  EXPECT_EQ(pos, nullptr);
  return fields;
}

std::string block(const char* text) {
  char* result = read_text_block(text);
  EXPECT_NE(result, nullptr);
  std::string s = result ? result : "";
  mem_free(result);
  return s;
}

}  // namespace

TEST(ScriptLine, SplitsKeywordAndValueWithoutTrimming) {
  auto lines = read_lines("Title=Setup\r\nPath = x\nText\r\na=b=c\n\n=v", true);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].keyword, "Title");
  EXPECT_EQ(lines[0].value, "Setup");
  EXPECT_TRUE(lines[0].had_equals);
  EXPECT_EQ(lines[1].keyword, "Path ");
  EXPECT_EQ(lines[1].value, " x");
  EXPECT_EQ(lines[2].keyword, "Text");
  EXPECT_FALSE(lines[2].had_equals);
  EXPECT_EQ(lines[3].keyword, "a");
  EXPECT_EQ(lines[3].value, "b=c");  // only the first "=" splits
  EXPECT_EQ(lines[4].keyword, "");
  EXPECT_FALSE(lines[4].had_equals);
  EXPECT_EQ(lines[5].keyword, "");
  EXPECT_EQ(lines[5].value, "v");

  auto plain = read_lines("a=b\n", false);  // without a value buffer "=" is a character
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].keyword, "a=b");
  EXPECT_FALSE(plain[0].had_equals);
}

TEST(ScriptLine, LineEndsAndTheEndOfText) {
  bool had_equals;
  bool was_cut;
  char line[ScriptLineSize];
  EXPECT_EQ(read_script_line(nullptr, line, nullptr, had_equals, was_cut), nullptr);
  EXPECT_EQ(read_script_line("", line, nullptr, had_equals, was_cut), nullptr);

  // A lone CR ends a line and the next line keeps its first character.
  auto lines = read_lines("A=1\rB=2\r\rC=3\r", true);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].keyword, "A");
  EXPECT_EQ(lines[1].keyword, "B");
  EXPECT_EQ(lines[2].keyword, "");
  EXPECT_EQ(lines[3].keyword, "C");
  EXPECT_EQ(lines[3].value, "3");

  // Nothing behind the terminator is read.
  const char text[] = "A=1\r\0B=2";
  const char* pos = read_script_line(text, line, nullptr, had_equals, was_cut);
  EXPECT_EQ(pos, text + 4);
  EXPECT_EQ(read_script_line(pos, line, nullptr, had_equals, was_cut), nullptr);
}

TEST(ScriptLine, LongLinesComeInPieces) {
  std::string exact(ScriptLineChars - 1, 'a');  // 4,095 characters fit without a cut
  auto lines = read_lines((exact + "\nz").c_str(), true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].keyword, exact);
  EXPECT_FALSE(lines[0].was_cut);

  std::string longer(5000, 'b');
  lines = read_lines(longer.c_str(), false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].keyword, longer.substr(0, ScriptLineChars));
  EXPECT_TRUE(lines[0].was_cut);
  EXPECT_EQ(lines[1].keyword, longer.substr(ScriptLineChars));
  EXPECT_FALSE(lines[1].was_cut);

  // The "=" counts towards the limit: keyword 5 + "=" + 4,090 value characters make one piece.
  std::string value(6000, 'v');
  lines = read_lines(("Title=" + value + "\r\nX").c_str(), true);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].keyword, "Title");
  EXPECT_EQ(lines[0].value, value.substr(0, 4090));
  EXPECT_TRUE(lines[0].was_cut);
  EXPECT_EQ(lines[1].keyword, value.substr(4090));
  EXPECT_EQ(lines[2].keyword, "X");
}

TEST(ScriptLine, ValuesHaveEnvironmentVariablesExpanded) {
  ASSERT_TRUE(sys_set_environment("SFXTEST_ROOT", "C:\\Apps"));
  auto lines = read_lines("Path=%SFXTEST_ROOT%\\x %SFXTEST_UNSET%\n%SFXTEST_ROOT%=1", true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].value, "C:\\Apps\\x %SFXTEST_UNSET%");
  EXPECT_EQ(lines[1].keyword, "%SFXTEST_ROOT%");  // keywords are never expanded

  // An expansion that needs more than the value buffer keeps the text as written.
  ASSERT_TRUE(sys_set_environment("SFXTEST_BIG", std::string(300, 'g').c_str()));
  std::string raw = std::string(3900, 'r') + "%SFXTEST_BIG%";
  lines = read_lines(("Setup=" + raw).c_str(), true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value, raw);
  sys_set_environment("SFXTEST_ROOT", nullptr);
  sys_set_environment("SFXTEST_BIG", nullptr);
}

TEST(ScriptField, SixFieldsByTheQuoteRules) {
  struct Case {
    const char* value;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c", "", "", ""}},
      {"P, notepad.exe ,\t Sub\tx", {"P", "notepad.exe ", "Sub\tx", "", "", ""}},
      {" lead,,x,", {" lead", "", "x", "", "", ""}},
      {"D,\"My, App.exe\",Sub", {"D", "My, App.exe", "Sub", "", "", ""}},
      {"\"\",x", {"", "x", "", "", "", ""}},
      {"\"\"", {"", "", "", "", "", ""}},
      {"\"\"x,y\"\"", {"\"x", "y\"", "", "", "", ""}},
      {"a\"b,c", {"a\"b", "c", "", "", "", ""}},  // no partner: the quote is a character
      {"\"a\"\"b\",c", {"a\"b", "c", "", "", "", ""}},
      {"x\"y,z\"w,v", {"xy,zw", "v", "", "", "", ""}},
      {"1,2,3,4,5,6,7", {"1", "2", "3", "4", "5", "6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    char field[ScriptFieldSize];
    const char* pos = c.value;
    for (uint32_t i = 0; i < ScriptFieldCount; ++i) {
      pos = split_field(pos, field);
      EXPECT_EQ(field, c.fields[i]) << "field " << i;
    }
  }
  EXPECT_EQ(split_all("only").size(), 6u);
  char field[4] = "zz";
  EXPECT_EQ(split_field(nullptr, field), nullptr);
  EXPECT_STREQ(field, "");
}

TEST(ScriptBlock, BracesBlankLinesAndTrailingSpaces) {
  EXPECT_EQ(block("{\r\nline one\r\nline two  \r\n}\r\nafter"), "line one\r\nline two\r\n");
  EXPECT_EQ(block("{ dropped\n{\nx=1 \n} dropped too\ny"), "x=1\r\n");  // "=" is a character
  EXPECT_EQ(block("\r\n{\r\nx\r\n}"), "\r\n{\r\nx\r\n");  // a blank line first keeps the brace
  EXPECT_EQ(block("a\n {\n"), "a\r\n {\r\n");
  EXPECT_EQ(block("no brace\nto the end"), "no brace\r\nto the end\r\n");
  EXPECT_EQ(block(""), "");
  EXPECT_EQ(block(nullptr), "");

  std::string piece(5000, 'p');  // a cut line is continued without a break
  EXPECT_EQ(block((piece + "  \nq").c_str()), piece + "\r\nq\r\n");
}

TEST(ScriptBlock, StopsBeforeTheLineThatWouldPassTheLimit) {
  std::string text;
  std::string line(998, 'l');
  for (int i = 0; i < 70; ++i) text += line + "\r\n";
  text += "short\r\n";
  std::string result = block(text.c_str());
  // 65 lines of 1,000 characters each with CR LF; the 66th would pass 65,531 and ends the block,
  // so the short line behind it is not taken either.
  EXPECT_EQ(result.size(), 65u * 1000u);
  EXPECT_EQ(result.find("short"), std::string::npos);

  // A line that reaches exactly 65,531 characters still fits.
  std::string fill(65531 - 65000, 'f');
  text = "";
  for (int i = 0; i < 65; ++i) text += line + "\r\n";
  text += fill + "\r\nmore";
  result = block(text.c_str());
  EXPECT_EQ(result.size(), 65531u + 2u);
  EXPECT_EQ(result.substr(result.size() - 3), "f\r\n");
}

TEST(ScriptMessage, Unescape) {
  char text[] = "a\\\\b\\nc\\x\\";
  unescape_message(text);
  EXPECT_STREQ(text, "a\\b\nc\\x\\");
  char pair[] = "\\\\n";
  unescape_message(pair);
  EXPECT_STREQ(pair, "\\n");
}
