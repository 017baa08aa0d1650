/*
 * Checks by table how successive exit codes combine into one and how engine statuses map to exit
 * codes.
 */
#include <gtest/gtest.h>

#include "platform/exit_status.h"
#include "zip/engine_status.h"

// Order counts for some pairs: 1 and 255 keep whichever came first, 3 and 9 whichever came last.
// Resetting before each pair keeps rows independent.
TEST(RecordExitCode, PrecedenceTable) {
  struct Case {
    uint32_t first, second, result;
  } cases[] = {
      {1, 3, 3},     {3, 1, 3},     {255, 1, 255}, {1, 2, 2},     {255, 2, 255}, {9, 3, 3},   {3, 9, 9},
      {0, 1, 1},     {0, 255, 255}, {1, 255, 1},   {2, 1, 2},     {2, 255, 2},   {0, 2, 2},   {2, 2, 2},
      {3, 2, 3},     {8, 255, 8},   {255, 8, 8},   {5, 6, 6},     {7, 1, 7},     {2, 8, 8},   {1, 1, 1},
  };
  for (const Case& c : cases) {
    reset_exit_status();
    record_exit_code(c.first);
    record_exit_code(c.second);
    EXPECT_EQ(exit_status.code, c.result) << c.first << " then " << c.second;
  }
  reset_exit_status();
  EXPECT_EQ(exit_status.code, 0u);
}

// The last row holds values without a mapping of their own, including negatives and neighbours of
// mapped ones; they must give 1.
TEST(EngineStatusToExitCode, WholeTable) {
  struct Case {
    int32_t status;
    uint32_t code;
  } cases[] = {
      {0, 0},  {1, 1},  {2, 3},  {3, 3},  {4, 8},    {5, 8},  {6, 8},  {7, 8},  {8, 8},
      {9, 6},  {10, 7}, {11, 1}, {50, 5}, {52, 9},   {80, 255},
      {51, 1}, {81, 1}, {82, 1}, {-1, 1}, {12, 1},   {49, 1}, {53, 1}, {79, 1}, {INT32_MIN, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(engine_status_to_exit_code(c.status), c.code) << c.status;
}
