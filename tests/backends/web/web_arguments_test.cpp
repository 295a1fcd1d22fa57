// The page's arguments: the window's --sound-card and --scale, the game's own passed on, and
// anything else refused in one line.
#include "backends/web/web_arguments.h"

#include <gtest/gtest.h>

namespace tipsnake {
namespace {

TEST(WebArguments, TakesTheSoundCardAndTheScaleAndPassesTheGamesOwnOn) {
  const WebArguments parsed = ParseWebArguments({"--sound-card", "2", "/H", "--scale", "integer"});
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.soundCard, "2");
  EXPECT_EQ(parsed.scale, ScaleMode::kInteger);
  EXPECT_EQ(parsed.gameArguments, std::vector<std::string>{"/H"});
  EXPECT_EQ(ParseWebArguments({}).soundCard, std::nullopt);
}

TEST(WebArguments, RefusesWhatThePageCannotUseInOneLine) {
  EXPECT_EQ(ParseWebArguments({"--scale", "wide"}).error, "--scale takes aspect, integer or square, not wide");
  EXPECT_EQ(ParseWebArguments({"--sound-card", "two"}).error,
            "--sound-card takes the number of a port choice (0 to 6), not two");
  EXPECT_EQ(ParseWebArguments({"--sound-card"}).error, "--sound-card needs a value after it");
  EXPECT_EQ(ParseWebArguments({"--fullscreen"}).error, "the page takes only --sound-card N and --scale MODE, not --fullscreen");
}

}  // namespace
}  // namespace tipsnake
