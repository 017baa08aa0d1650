/*
 * Tests the reporting functions through a captured log, along with message lookup, progress
 * percentages and the fatal exit. The fixture installs `capture` as the front end's log callback,
 * so each reported line lands in `lines` with its error flag. The front end, error count and stop
 * state are process-wide, which is why the fixture sets them before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exit_status.h"
#include "platform/message_text.h"
#include "platform/sys.h"
#include "res/message_ids.h"
#include "zip/frontend.h"
#include "zip/info_log.h"
#include "zip/report.h"
#include "zip/stop_state.h"

namespace {

struct Line {
  bool error;
  std::string text;
};
// Outlives a single test, so SetUp empties it.
std::vector<Line> lines;

void capture(bool error, const char* text) { lines.push_back({error, text}); }

class Reporting : public ::testing::Test {
 protected:
  void SetUp() override {
    lines.clear();
    frontend = Frontend{};
    frontend.log_append = capture;
    info_log.error_count = 0;
    stop_state = StopRunning;
  }
  // Removes the callback and any stop request, so tests outside the fixture start from defaults.
  void TearDown() override {
    frontend = Frontend{};
    stop_state = StopRunning;
  }
};

}  // namespace

TEST_F(Reporting, ErrorLinesAreFormattedAndCounted) {
  report_open_error("a.txt");
  report_create_error("b.txt");
  report_write_error("c.txt");
  report_read_error("d.txt");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "Cannot open a.txt");
  EXPECT_EQ(lines[1].text, "Cannot create b.txt");
  EXPECT_EQ(lines[2].text, "Write error in the file c.txt. Probably the disk is full");
  EXPECT_EQ(lines[3].text, "Read error in the file d.txt");
  for (const Line& l : lines) EXPECT_TRUE(l.error);
  EXPECT_EQ(info_log.error_count, 4);
}

// A stop drops both the line and its count, but running out of memory is still reported and
// counted.
TEST_F(Reporting, SilentAfterStopExceptNoMemory) {
  stop_state = StopRequested;
  report_create_error("x");
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(info_log.error_count, 0);
  report_no_memory();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Not enough memory");
  EXPECT_EQ(info_log.error_count, 1);
}

// An empty text must add neither a line nor an error, whether it comes from a message id or
// directly.
TEST_F(Reporting, EmptyTextIsDroppedAndLastErrorKept) {
  report_error(message_text(MsgEveryPasswordWrong), "x");  // id without text
  log_error("");
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(info_log.error_count, 0);
  // A sentinel: formatting and logging must leave the thread's last error at 5.
  sys_set_last_error(5);
  report_error("%s failed", "it");
  EXPECT_EQ(sys_last_error(), 5u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "it failed");
}

// The return value tells the caller whether to go on: true while running, false once a stop is
// requested.
TEST_F(Reporting, MemberStartLogsAndAnswersTheStopState) {
  EXPECT_TRUE(on_member_start("dir\\a.txt"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Extracting dir\\a.txt");
  EXPECT_FALSE(lines[0].error);
  stop_state = StopRequested;
  EXPECT_FALSE(on_member_start("b"));
}

TEST(MessageText, RotatesEightBuffers) {
  const char* first = message_text(101);
  EXPECT_STREQ(first, "Extracting %s");
  // With the call above this makes eight, one for each buffer.
  for (int i = 0; i < 7; ++i) message_text(125);
  EXPECT_STREQ(first, "Extracting %s");  // eight calls: still intact
  message_text(125);                     // the ninth reuses the first buffer
  // `first` is still the old pointer; its text changed beneath it, so a message must be used
  // before eight more are fetched.
  EXPECT_STREQ(first, "Close");
  EXPECT_STREQ(message_text(104), "The file \"%s\" header is corrupt");
  EXPECT_STREQ(message_text(835), "");
}

// Covers a zero total (0), done beyond total (100) and rounding down (1 of 3 gives 33). 4000000000
// * 100 does not fit 32 bits, so that row catches an overflowing product.
TEST(ProgressPercent, Table) {
  struct Case {
    uint32_t done, total, percent;
  } cases[] = {{0, 0, 0}, {5, 3, 100}, {1000000, 2000000, 50}, {1000001, 2000000, 50}, {1, 3, 33}, {3, 3, 100},
               {4000000000u, 4000000000u, 100}, {255, 100, 100}};
  for (const Case& c : cases) EXPECT_EQ(progress_percent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

// EXPECT_EXIT runs the block in a child process, so the exit does not end the test program; the
// empty pattern puts no condition on its error output.
TEST(FatalExit, EndsWithTheGivenCodeNotTheAccumulatedOne) {
  // 3 recorded first stays the accumulated code, but the process ends with 2.
  EXPECT_EXIT(
      {
        reset_exit_status();
        record_exit_code(Corrupt);
        fatal_read_error("archive.exe");
      },
      ::testing::ExitedWithCode(2), "");
}
