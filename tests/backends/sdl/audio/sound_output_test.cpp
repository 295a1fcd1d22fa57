// The desktop's sound output through SDL's real output path, into SDL's disk driver (mono float
// samples in a file): each effect of our data set comes out as the card's DAC makes it, and an
// effect cut by the next joins it without a click.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/audio/sdl_audio.h"
#include "sounds.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

constexpr std::uint32_t kCardRate = 12500;
constexpr float kNearSilence = 0.02f;

struct Play {
  std::vector<std::uint8_t> bytes;
  int atMilliseconds;  // after the first
};

struct Recording {
  std::vector<float> samples;
  int rate = 0;
};

// Plays the effects at their times and keeps what the device was given.
Recording Record(const std::vector<Play>& plays) {
  testing::TempFolder folder;
  const std::string file = (folder / "speaker.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  Recording recording;
  {
    std::string whyNot;
    auto audio = SdlAudio::Open(&whyNot);
    if (!audio) {
      ADD_FAILURE() << "the disk driver did not open: " << whyNot;
      return recording;
    }
    recording.rate = audio->Measure().deviceRate;
    audio->SetSpeaker(true);
    const auto start = std::chrono::steady_clock::now();
    for (const Play& p : plays) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(p.atMilliseconds));
      audio->StartTransfer(p.bytes, kCardRate);
    }
    // Until the last effect has played out and the output has settled, then a little more.
    const Play& last = plays.back();
    std::this_thread::sleep_until(start + std::chrono::milliseconds(last.atMilliseconds) +
                                  std::chrono::milliseconds(1000 * last.bytes.size() / kCardRate));
    for (int i = 0; i < 1000 && !audio->Measure().idle; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(audio->Measure().idle) << "the output never went idle";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::ifstream in(file, std::ios::binary);
  float value = 0;
  while (in.read(reinterpret_cast<char*>(&value), sizeof value)) recording.samples.push_back(value);
  return recording;
}

// The effect's DAC levels at the device's rate (linear between the card's samples).
std::vector<float> Expected(const std::vector<std::uint8_t>& bytes, int rate) {
  std::vector<float> levels;
  const double step = static_cast<double>(kCardRate) / rate;
  for (double t = 0; t < static_cast<double>(bytes.size() - 1); t += step) {
    const auto i = static_cast<std::size_t>(t);
    const double f = t - static_cast<double>(i);
    const double a = (bytes[i] - 128.0) / 128.0, b = (bytes[i + 1] - 128.0) / 128.0;
    levels.push_back(static_cast<float>(a + (b - a) * f));
  }
  return levels;
}

std::size_t FirstLoud(const std::vector<float>& x, float above) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::fabs(x[i]) > above) return i;
  }
  return x.size();
}
std::size_t LastLoud(const std::vector<float>& x, float above) {
  for (std::size_t i = x.size(); i > 0; --i) {
    if (std::fabs(x[i - 1]) > above) return i - 1;
  }
  return 0;
}

double Correlation(const std::vector<float>& x, std::size_t offset, const std::vector<float>& e) {
  double xy = 0, xx = 0, ee = 0;
  for (std::size_t j = 0; j < e.size() && offset + j < x.size(); ++j) {
    xy += x[offset + j] * e[j];
    xx += x[offset + j] * x[offset + j];
    ee += e[j] * e[j];
  }
  return xx > 0 && ee > 0 ? xy / std::sqrt(xx * ee) : 0.0;
}

float LargestStep(const std::vector<float>& x) {
  float largest = 0;
  for (std::size_t i = 1; i < x.size(); ++i) largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
  return largest;
}

TEST(SoundOutput, EachEffectComesOutWholeAndEndsInSilenceWithoutAClick) {
  const auto sounds = kit::BuildSounds();
  for (std::size_t slot = 0; slot < sounds.size(); ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot + 1));
    const Recording out = Record({{sounds[slot], 0}});
    ASSERT_GT(out.rate, 0);
    const std::vector<float> expected = Expected(sounds[slot], out.rate);
    const std::vector<float>& x = out.samples;
    ASSERT_GT(x.size(), expected.size());

    for (float v : x) ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << "a sample outside full scale: " << v;
    // Where the effect lies in the output: the first loud samples lined up, then the best
    // correlation within a millisecond or two of that.
    const std::ptrdiff_t guess =
        static_cast<std::ptrdiff_t>(FirstLoud(x, 0.01f)) - static_cast<std::ptrdiff_t>(FirstLoud(expected, 0.01f));
    std::size_t offset = 0;
    double best = -1;
    for (std::ptrdiff_t lag = std::max<std::ptrdiff_t>(0, guess - 100); lag <= guess + 100; ++lag) {
      const double c = Correlation(x, static_cast<std::size_t>(lag), expected);
      if (c > best) best = c, offset = static_cast<std::size_t>(lag);
    }
    EXPECT_GT(best, 0.95) << "the output's shape is not the effect's";

    const std::size_t span = LastLoud(x, kNearSilence) - FirstLoud(x, kNearSilence);
    const std::size_t expectedSpan = LastLoud(expected, kNearSilence) - FirstLoud(expected, kNearSilence);
    EXPECT_NEAR(static_cast<double>(span), static_cast<double>(expectedSpan), expectedSpan * 0.01 + 10)
        << "the effect's length";

    for (std::size_t i = 0; i < offset; ++i) ASSERT_LT(std::fabs(x[i]), kNearSilence) << "before the effect, at " << i;
    // After its end (and a millisecond for the resampler's tail): silence, no burst.
    for (std::size_t i = offset + expected.size() + out.rate / 1000; i < x.size(); ++i) {
      ASSERT_LT(std::fabs(x[i]), kNearSilence) << "after the effect, " << i - offset - expected.size() << " frames on";
    }
    EXPECT_LE(LargestStep(x), LargestStep(expected) * 1.2f + 0.01f) << "a step larger than the effect's own";
  }
}

TEST(SoundOutput, AnEffectCutByTheNextJoinsItWithoutAStepLargerThanTheirOwn) {
  const auto sounds = kit::BuildSounds();
  const auto& gameOver = sounds[2];
  const auto& drink = sounds[3];
  for (int cutAt : {150, 333, 500}) {
    SCOPED_TRACE("cut at " + std::to_string(cutAt) + " ms");
    const Recording cut = Record({{gameOver, 0}, {drink, cutAt}});
    ASSERT_GT(cut.rate, 0);
    // The two sounds' own largest steps at the device's rate, with room for the resampler.
    const float own = std::max(LargestStep(Expected(gameOver, cut.rate)), LargestStep(Expected(drink, cut.rate)));
    for (float v : cut.samples) ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << v;
    EXPECT_LE(LargestStep(cut.samples), own * 1.2f + 0.01f);
  }
}

}  // namespace
}  // namespace tipsnake
