// tipsnake-bench-sound-gaps: plays steady tones through the desktop's sound output, or counts
// the gaps in a recording of them (bench/sound-gaps.sh does both around a PulseAudio server).
//   tipsnake-bench-sound-gaps play SECONDS
//       tones of 1 s with 200 ms of silence between them, handed over as the card hands over
//       its transfers (12500 Hz bytes), for SECONDS
//   tipsnake-bench-sound-gaps count FILE RATE
//       FILE: mono float samples at RATE, as parecord writes them; prints the tones found, the
//       gaps inside them (2 ms to 150 ms without sound) and the longest; exit code 1 on a gap
// The tone never comes near silence for more than a few samples, so any stretch of 2 ms that
// does is a dropout of the output path.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/audio/pulse_speakers.h"
#include "backends/sdl/audio/sdl_audio.h"

namespace {

constexpr std::uint32_t kCardRate = 12500;
constexpr float kSilent = 0.01f;

int Play(double seconds) {
  std::string whyNot;
  auto audio = tipsnake::OpenDesktopSpeakers(&whyNot);
  if (!audio) {
    std::fprintf(stderr, "tipsnake-bench-sound-gaps: no sound output: %s\n", whyNot.c_str());
    return 2;
  }
  std::vector<std::uint8_t> tone(kCardRate);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    // 440 Hz at half scale, faded in and out over 5 ms so the tone's own ends are not gaps.
    const double t = static_cast<double>(i) / kCardRate;
    const double fade = std::min({1.0, t / 0.005, (1.0 - t) / 0.005});
    tone[i] = static_cast<std::uint8_t>(std::lround(128 + 64 * fade * std::sin(2 * M_PI * 440 * t)));
  }
  audio->SetSpeaker(true);
  // A new PulseAudio stream first plays out the sink's latency; the game opens the device at
  // start-up, long before its first effect.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
    std::this_thread::sleep_until(next);
    audio->StartTransfer(tone, kCardRate);
    next += std::chrono::milliseconds(1200);
  }
  std::this_thread::sleep_until(next + std::chrono::milliseconds(300));
  if (const auto* pulse = dynamic_cast<const tipsnake::PulseSpeakers*>(audio.get())) {
    const auto f = pulse->Measure();
    std::printf("played straight to PulseAudio: a new sound %.2f ms (longest %.2f ms) after the point the sink has read to, "
                "placed at most %.2f ms after StartTransfer, sink latency %.2f ms (-1: not told), %llu gaps the server reported\n",
                f.lastStartAheadMilliseconds, f.longestStartAheadMilliseconds, f.longestSeamWaitMilliseconds,
                f.sinkLatencyMilliseconds.value_or(-1.0),
                static_cast<unsigned long long>(f.gaps));
  } else if (const auto* sdl = dynamic_cast<const tipsnake::SdlAudio*>(audio.get())) {
    const auto f = sdl->Measure();
    std::printf("played through SDL: longest StartTransfer to its callback %.2f ms, buffer %.2f ms\n",
                static_cast<double>(f.longestStartDelayMicroseconds) / 1000.0, f.BufferMilliseconds());
  }
  return 0;
}

int Count(const std::string& file, int rate) {
  std::ifstream in(file, std::ios::binary);
  std::vector<float> x;
  float v = 0;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) x.push_back(v);
  const std::size_t minGap = static_cast<std::size_t>(rate) * 2 / 1000;
  const std::size_t maxGap = static_cast<std::size_t>(rate) * 150 / 1000;
  int tones = 0, gaps = 0;
  std::size_t longest = 0;
  bool inTone = false;
  std::size_t quietFrom = 0, quiet = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::fabs(x[i]) < kSilent) {
      if (quiet++ == 0) quietFrom = i;
      continue;
    }
    if (!inTone || quiet > maxGap) {
      ++tones;
      inTone = true;
    } else if (quiet >= minGap) {
      ++gaps;
      longest = std::max(longest, quiet);
      std::printf("gap of %.2f ms at %.3f s\n", 1000.0 * static_cast<double>(quiet) / rate,
                  static_cast<double>(quietFrom) / rate);
    }
    quiet = 0;
  }
  std::printf("%d tones, %d gaps, longest %.2f ms, %.1f s recorded\n", tones, gaps,
              1000.0 * static_cast<double>(longest) / rate, static_cast<double>(x.size()) / rate);
  return gaps == 0 && tones > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "play" && argc == 3) return Play(std::atof(argv[2]));
  if (mode == "count" && argc == 4) return Count(argv[2], std::atoi(argv[3]));
  std::fprintf(stderr, "usage: tipsnake-bench-sound-gaps play SECONDS\n"
                       "       tipsnake-bench-sound-gaps count FILE RATE\n");
  return 2;
}
