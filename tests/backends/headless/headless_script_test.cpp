/*
 * Checks HeadlessScript::Parse on script texts alone: a well-formed one becomes a list of events,
 * and a malformed one gives no script and an error naming the line.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_script.h"

namespace tipsnake {
namespace {

TEST(HeadlessScript, ParsesStepsWithAbsoluteAndRelativeTimes) {
  std::string error;
  auto script = HeadlessScript::Parse(
      "# start-up answer\n"
      "100 type 2\n"
      "+50 key enter\n"
      "200 key up\n"
      "200 key P\n"
      "300 key scan:59\n"
      "400 snapshot menu.png\n"
      "500 console out.txt\n"
      "600 eof\n"
      "700 end\n",
      &error);
  ASSERT_TRUE(script) << error;
  // Ten lines give nine events, since the comment line makes none.
  ASSERT_EQ(script->events.size(), 9u);
  EXPECT_EQ(script->events[0].text, "2");
  // A plus sign counts from the step before: 100 + 50 = 150 ms.
  EXPECT_EQ(script->events[1].at, 150 * kTicksPerMillisecond);
  EXPECT_EQ(script->events[1].key.character, 13);
  // An arrow key has no character, so it is told by its scan code.
  EXPECT_EQ(script->events[2].key.character, 0);
  EXPECT_EQ(script->events[2].key.scanCode, 72);
  EXPECT_EQ(script->events[3].key.character, 'P');
  EXPECT_EQ(script->events[4].key.scanCode, 59);
  EXPECT_EQ(script->events[5].kind, ScriptEvent::Kind::kSnapshot);
  EXPECT_EQ(script->events[8].kind, ScriptEvent::Kind::kEnd);
}

TEST(HeadlessScript, ReportsTheLineOfAMistake) {
  // The fourth text fails because its time goes back from 20 to 10.
  for (const char* text : {"10 key nosuchkey\n", "x key a\n", "10 fly\n", "20 key a\n10 key b\n", "5 snapshot\n"}) {
    std::string error;
    EXPECT_FALSE(HeadlessScript::Parse(text, &error)) << text;
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
  }
}

// strtod reads "nan" and "inf" as numbers; neither is a time, and nor is one past any run.
TEST(HeadlessScript, RefusesTimesThatAreNoTimes) {
  // NaN compares false with every number, so a test for times going back would not catch it.
  for (const char* text : {"nan key a\n5 key b\n", "inf key a\n", "0 key a\n+nan key b\n", "1e300 key a\n",
                           "1000 key a\n+1e300 key b\n"}) {
    std::string error;
    EXPECT_FALSE(HeadlessScript::Parse(text, &error)) << text;
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace tipsnake
