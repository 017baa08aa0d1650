/*
 * Checks the conversions between plain text and simple HTML, and the test that tells the two
 * apart. One direction rewrites the text inside the caller's buffer, which must be sized by
 * html_buffer_size beforehand; the other returns a new string that the caller frees with mem_free.
 * The helpers to_html and to_plain wrap these rules, so the table cases check buffer bounds and
 * result length as well as the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mem.h"
#include "ui/html_convert.h"
#ifdef SFX_HOST
#include "host/host_seam.h"
#endif

namespace {

const std::string Style = "<style>body{font-family:\"Arial\";font-size:12;}</style>";

// Converts in a buffer of exactly the documented size, with a guard byte behind it.
std::string to_html(const std::string& text) {
  uint32_t size = html_buffer_size(static_cast<uint32_t>(text.size()));
  std::vector<char> buffer(size + 1, '\x5a');
  memcpy(buffer.data(), text.c_str(), text.size() + 1);
  html_from_plain_text(buffer.data());
  EXPECT_EQ(buffer[size], '\x5a');
  return buffer.data();
}

// The result is never longer than the input, because each tag is at least as long as its
// replacement: "</P>" and the two line breaks it becomes both take four characters.
std::string to_plain(const std::string& text) {
  char* result = plain_text_from_html(text.c_str());
  EXPECT_NE(result, nullptr);
  std::string s = result ? result : "";
  mem_free(result);
  EXPECT_LE(s.size(), text.size());
  return s;
}

}  // namespace

TEST(HtmlConvert, ClosingTagDecidesMarkup) {
  struct Case {
    const char* text;
    bool html;
  };
  const Case cases[] = {
      {"a <b>bold", false},
      {"a <b>bold</b>", true},
      {"</p>", true},
      {"</>", true},                       // an empty closing tag counts
      {"</", false},
      {"x</aaaaaaaaaaaaaaaaa>", true},     // '>' 19 characters after '<'
      {"x</aaaaaaaaaaaaaaaaaa>", false},   // 20 characters after
      {"< /p>", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_closing_tag(c.text), c.html) << c.text;
}

// A run of line breaks gives one <br> fewer than its length, so a single break stays as it is. In
// a run of spaces the first stays and each further one becomes &nbsp;.
TEST(HtmlConvert, PlainTextToHtml) {
  struct Case {
    const char* plain;
    const char* html;  // after the style block
  };
  const Case cases[] = {
      {"line 1\r\nline 2\r\n\r\nline 3", "line 1\r\nline 2<br>line 3"},
      {"a\r\n\r\n\r\nb", "a<br><br>b"},
      {"a\r\nb", "a\r\nb"},
      {"a   b", "a &nbsp;&nbsp;b"},
      {" x", " x"},
      {"  x", " &nbsp;x"},
      {"<b>&amp;</b>", "<b>&amp;</b>"},  // nothing is escaped
      {"\r\n\r\n", "<br>"},
      {"a\r\n\r", "a\r\n\r"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(to_html(c.plain), Style + c.html) << c.plain;
}

// A closing tag anywhere makes line breaks count as spaces and entities disappear. Without one,
// both stay, but tags are still removed, <BR> still breaks the line and spaces still collapse.
TEST(HtmlConvert, HtmlToPlainText) {
  struct Case {
    const char* html;
    const char* plain;
  };
  const Case cases[] = {
      {"<b>one</b><br>two", "one\r\ntwo"},
      {"para</P>next", "para\r\n\r\nnext"},
      {"a<BR>b", "a\r\nb"},
      {"<style>p{}</style>kept", "kept"},
      {"<STYLE>p{}</Style>kept", "kept"},
      {"text<style>never closed</p>", "text"},
      {"x &nbsp; y&amp;z</p>", "x yz\r\n\r\n"},  // entities dropped, spaces collapse
      {"fish & chips, and more text;</p>", "fish & chips, and more text;\r\n\r\n"},  // ';' too far
      {"fish & chips; <b>", "fish & chips; "},       // no closing tag: '&' stays
      {"a\r\n\r\n  b</b>", "a b"},
      {"\r\nlead</b>", "lead"},
      {"plain\r\ntext  here", "plain\r\ntext here"},
      {"<unclosed tag", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(to_plain(c.html), c.plain) << c.html;
}

// The round trip loses text layout: the style block's own closing tag marks the result as HTML, so
// the single line break turns into a space and the blank line comes back as one break.
TEST(HtmlConvert, RoundTripOfTheExample) {
  std::string html = to_html("line 1\r\nline 2\r\n\r\nline 3");
  EXPECT_EQ(to_plain(html), "line 1 line 2\r\nline 3");
}

// The rule is 256 + 6 * length, and 0 reports a size that would overflow. For 1,000 spaces it
// gives 6,256 bytes, of which 54 + 1 + 5,994 and the terminator are used.
TEST(HtmlConvert, BufferSizeRule) {
  EXPECT_EQ(html_buffer_size(0), 256u);
  EXPECT_EQ(html_buffer_size(10), 316u);
  EXPECT_EQ(html_buffer_size(0xFFFFFFFFu), 0u);
  // The worst case of the rule: every character after the first becomes "&nbsp;".
  std::string spaces(1000, ' ');
  std::string html = to_html(spaces);
  EXPECT_EQ(html.size(), Style.size() + 1 + 999 * 6);
}

#ifdef SFX_HOST
TEST(HtmlConvert, OutOfMemory) {
  // The array must still satisfy the size rule: four characters need 256 + 24 = 280 bytes.
  char text[300] = "a  b";
  host_fail_allocations_after(0);
  html_from_plain_text(text);
  char* plain = plain_text_from_html("x");
  // Allocation failures are switched off before the checks, so they cannot carry over into later
  // tests.
  host_fail_allocations_after(-1);
  EXPECT_STREQ(text, "a  b");
  EXPECT_EQ(plain, nullptr);
}
#endif
