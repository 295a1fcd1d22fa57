// The verdict a replaying child writes and the worker reads back: every field survives, and
// anything else is refused.
#include "hall/verdict.h"

#include <gtest/gtest.h>

#include "hall/code_page.h"

namespace tipsnake::hall {
namespace {

TEST(Verdict, SurvivesTheWayBack) {
  Verdict v;
  v.accepted = true;
  // The first name mixes a two-byte UTF-8 letter, quotes and angle brackets, which the JSON must
  // escape or carry unchanged. The second entry has a zero value and an empty name, which must not
  // be taken for missing fields.
  v.entries = {{1, "2.3", 2300, "Zo\xc3\xab \"<b>\""}, {3, "0", 0, ""}};
  v.retraces = 4242;
  v.version = "Tipsnake 2.2 (port 1)";
  std::string error;
  const auto back = VerdictFromJson(VerdictJson(v), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(back->accepted);
  ASSERT_EQ(back->entries.size(), 2u);
  EXPECT_EQ(back->entries[0].name, v.entries[0].name);
  EXPECT_EQ(back->entries[1].game, 3);
  EXPECT_EQ(back->entries[0].promilleMilli, 2300);
  EXPECT_EQ(back->retraces, 4242u);

  // The refused case leaves entries, retraces and version at their defaults, so those must be
  // readable too.
  Verdict refused;
  refused.refusal = Refusal::kReplayDiffers;
  refused.reason = "The replay differs.";
  const auto no = VerdictFromJson(VerdictJson(refused), &error);
  ASSERT_TRUE(no) << error;
  EXPECT_EQ(no->refusal, Refusal::kReplayDiffers);
  EXPECT_EQ(no->reason, refused.reason);
}

TEST(Verdict, AnythingElseIsRefused) {
  // After the texts that are no complete object, each one breaks a single rule: an unknown key,
  // accepted together with a refusal, rejected without one, an unknown refusal word, game 0, a
  // promille that is a number instead of a string, entries in a refused verdict, and negative
  // retraces.
  const char* texts[] = {
      "",
      "[]",
      "{\"accepted\":true}",
      R"({"accepted":true,"refusal":"none","reason":"","entries":[],"retraces":1,"version":"v","more":1})",
      R"({"accepted":true,"refusal":"replay-differs","reason":"","entries":[],"retraces":1,"version":"v"})",
      R"({"accepted":false,"refusal":"none","reason":"","entries":[],"retraces":1,"version":"v"})",
      R"({"accepted":false,"refusal":"bribed","reason":"","entries":[],"retraces":1,"version":"v"})",
      R"({"accepted":true,"refusal":"none","reason":"","entries":[{"game":0,"promille":"1","promilleMilli":1000,"name":""}],"retraces":1,"version":"v"})",
      R"({"accepted":true,"refusal":"none","reason":"","entries":[{"game":1,"promille":1,"promilleMilli":1000,"name":""}],"retraces":1,"version":"v"})",
      R"({"accepted":false,"refusal":"over-budget","reason":"","entries":[{"game":1,"promille":"1","promilleMilli":1000,"name":""}],"retraces":1,"version":"v"})",
      R"({"accepted":true,"refusal":"none","reason":"","entries":[],"retraces":-1,"version":"v"})",
  };
  for (const char* text : texts) {
    std::string error;
    EXPECT_FALSE(VerdictFromJson(text, &error)) << text;
    // A refusal has to come with a message as well; error is fresh for each text, so none carries
    // over.
    EXPECT_NE(error, "") << text;
  }
}

TEST(CodePage, NamesShowAsTheGameDrawsThem) {
  EXPECT_EQ(Cp437ToUtf8("Anna"), "Anna");
  EXPECT_EQ(Cp437ToUtf8("\x84\x94\x81\xe1"), "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f");  // äöüß
  // The length of 3 is given because the text holds a NUL, at which a plain literal would end
  // after one character.
  EXPECT_EQ(Cp437ToUtf8(std::string("\x01\x00\x7f", 3)), "\xe2\x98\xba \xe2\x8c\x82");  // ☺, a space, ⌂
}

}  // namespace
}  // namespace tipsnake::hall
