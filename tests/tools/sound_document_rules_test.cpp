/*
 * Checks the sound effects and the manual text of the shared data set against limits on length,
 * level, pitch and layout. The tests only read that data, so their order does not matter. Two
 * helpers prepare it for them: one estimates pitch, the other splits the text into lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tools/our_data_set.h"

namespace tipsnake::kit {
namespace {

using testing::OurDataSet;

TEST(SoundRules, EachSlotHasItsLengthStartsAndEndsAtTheMidpointAndNeverClips) {
  for (int slot = 1; slot <= kSoundSlotCount; ++slot) {
    const Bytes& sound = OurDataSet().sounds[static_cast<std::size_t>(slot - 1)];
    // Asserted before the reads below, since front() and back() need a sound that is not empty.
    ASSERT_EQ(sound.size(), kSoundSlotLengths[static_cast<std::size_t>(slot - 1)]) << "slot " << slot;
    EXPECT_EQ(sound.front(), 128) << "slot " << slot;
    EXPECT_EQ(sound.back(), 128) << "slot " << slot;
    const auto [low, high] = std::minmax_element(sound.begin(), sound.end());
    EXPECT_GT(*low, 0) << "slot " << slot;
    EXPECT_LT(*high, 255) << "slot " << slot;
    // The span must exceed 120: samples from 60 to 181 pass, 60 to 180 do not.
    EXPECT_GT(*high - *low, 120) << "slot " << slot << " is too quiet";
  }
}

// How often the wave crosses the midpoint per sample: a measure of its pitch.
double CrossingRate(const Bytes& sound, std::size_t from, std::size_t to) {
  int crossings = 0;
  // A sample of exactly 128 counts as the upper side, so 127, 128, 127 gives two crossings and
  // 128, 129, 128 none. The range excludes `to` and must not be empty, or the division is by zero.
  for (std::size_t i = from + 1; i < to; ++i) crossings += (sound[i - 1] < 128) != (sound[i] < 128);
  return static_cast<double>(crossings) / static_cast<double>(to - from);
}

TEST(SoundRules, TheGameOverSoundFalls) {
  const Bytes& fall = OurDataSet().sounds[2];
  const std::size_t n = fall.size();
  // For 1000 samples this compares 0 to 199 with 600 to 799; the last fifth is left out.
  EXPECT_GT(CrossingRate(fall, 0, n / 5), 1.3 * CrossingRate(fall, n * 3 / 5, n * 4 / 5));
}

TEST(SoundRules, TheSixEffectsAreAllDifferent) {
  for (std::size_t a = 0; a < kSoundSlotCount; ++a)
    for (std::size_t b = a + 1; b < kSoundSlotCount; ++b) {
      const Bytes& x = OurDataSet().sounds[a];
      const Bytes& y = OurDataSet().sounds[b];
      // Both sounds must hold at least 4000 samples, as equal() checks no length here.
      EXPECT_FALSE(std::equal(x.begin(), x.begin() + 4000, y.begin())) << "slots " << a + 1 << " and " << b + 1;
    }
}

std::vector<std::string> DocumentLines() {
  std::vector<std::string> lines;
  const std::string& text = OurDataSet().document;
  std::size_t start = 0;
  // A final CR LF adds no empty line: "a\r\n" gives one line, "a\r\n\r\nb" gives three.
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(DocumentRules, CrLfLinesOfAtMostSeventyNineCharactersAndAtMostNinetyFourLines) {
  const std::string& text = OurDataSet().document;
  // With fewer than two characters, size() - 2 would wrap around and substr would throw.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare line feed at " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a bare carriage return at " << i;
    }
    EXPECT_NE(text[i], 26) << "a Ctrl-Z would end the text early";
    // Bytes above 127 fail whether char is signed or not: they are either negative or too large.
    EXPECT_TRUE(text[i] == '\r' || text[i] == '\n' || (text[i] >= 32 && text[i] < 127)) << "character " << i;
  }
  const auto lines = DocumentLines();
  EXPECT_LE(lines.size(), kDocumentMaxLines);
  for (std::size_t n = 0; n < lines.size(); ++n) EXPECT_LE(lines[n].size(), kDocumentMaxLineLength) << "line " << n + 1;
}

TEST(DocumentRules, TheManualCoversWhatAPlayerNeeds) {
  const std::string& text = OurDataSet().document;
  for (const char* topic : {"Cursor keys", "Enter", "Esc", "promille", "Hard", "Easy", "HIGH SCORES", "BOSS KEY",
                            "zuvuri.gfx", "zt22spr.dat", "zlgr2_a1.dat", "ZUVURI.SFX", "zlgr22.hip", "zlgr22.doc", "/H"})
    EXPECT_NE(text.find(topic), std::string::npos) << topic;
}

}  // namespace
}  // namespace tipsnake::kit
