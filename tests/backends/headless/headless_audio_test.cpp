#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless_host.h"

namespace tipsnake {
namespace {

// A long run keeps only its latest transfers, so its memory stays bounded; the count of all
// transfers goes on.
TEST(HeadlessAudio, ALongRunKeepsItsLatestTransfersAndCountsThemAll) {
  Ticks now = 0;
  HeadlessAudio audio([&] { return now; });
  audio.SetSpeaker(true);
  for (int i = 0; i < 1000; ++i) {
    audio.StartTransfer(std::vector<std::uint8_t>(5000, static_cast<std::uint8_t>(i)), 12500);
    now += kTicksPerSecond / 100;
  }
  const auto& kept = audio.Transfers();
  EXPECT_EQ(audio.TransfersStarted(), 1000u);
  EXPECT_GE(kept.size(), HeadlessAudio::kKeptTransfers);
  EXPECT_LE(kept.size(), 2 * HeadlessAudio::kKeptTransfers);
  EXPECT_EQ(kept.back().samples.front(), static_cast<std::uint8_t>(999)) << "the latest is kept";
  EXPECT_TRUE(kept[kept.size() - 2].cutOff) << "each one cut off by the next";
  EXPECT_EQ(kept[kept.size() - 2].heard.size(), 125u) << "10 ms at 12500 Hz";
}

}  // namespace
}  // namespace tipsnake
