// tipsnake-bench-effect-to-sink [EFFECTS]: how long an effect takes from the game's StartTransfer
// to the sound server's sink, measured outside the output: the desktop's speakers as the game
// opens them (OpenDesktopSpeakers) play EFFECTS short tones (default 60), one at a time at
// random moments, while parecord records the default sink's monitor in blocks of 2 ms; each
// tone's first loud sample is timed by when its block arrived. The recorder's own latency counts
// in, so the figures are what a player hears at most. Not a test: it needs a sound server
// (PULSE_SERVER, or the session's), and parecord.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/audio/desktop_speakers.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
constexpr int kBlock = 96;  // 2 ms

// The moments the recording turned loud after a silence, as arrival times of their samples.
class Onsets {
 public:
  void Watch(std::FILE* recording) {
    std::vector<float> block(kBlock);
    int quiet = kRate;  // samples since the last loud one
    while (!stop_.load() && std::fread(block.data(), sizeof(float), block.size(), recording) == block.size()) {
      const Clock::time_point arrived = Clock::now();
      for (int i = 0; i < kBlock; ++i) {
        if (std::fabs(block[static_cast<std::size_t>(i)]) > 0.1f) {
          if (quiet > kRate / 50) {  // 20 ms of quiet before it: a new sound
            const auto before = std::chrono::duration<double>(static_cast<double>(kBlock - i) / kRate);
            const std::lock_guard lock(lock_);
            onsets_.push_back(arrived - std::chrono::duration_cast<Clock::duration>(before));
          }
          quiet = 0;
        } else if (std::fabs(block[static_cast<std::size_t>(i)]) < 0.01f) {
          ++quiet;
        }
      }
    }
  }
  void Stop() { stop_.store(true); }
  std::vector<Clock::time_point> Taken() {
    const std::lock_guard lock(lock_);
    return onsets_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<Clock::time_point> onsets_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  const int effects = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  std::string whyNot;
  auto speakers = tipsnake::OpenDesktopSpeakers(&whyNot);
  if (!speakers) {
    std::printf("no sound output: %s\n", whyNot.c_str());
    return 1;
  }
  std::printf("the sound goes %s\n", speakers->Description().c_str());
  std::FILE* recording = popen(
      "exec parecord -d @DEFAULT_MONITOR@ --raw --format=float32le --channels=1 --rate=48000 --latency-msec=2 2>/dev/null", "r");
  if (!recording) {
    std::printf("parecord could not be started\n");
    return 1;
  }
  Onsets onsets;
  std::thread watcher([&] { onsets.Watch(recording); });
  std::this_thread::sleep_for(2500ms);  // the recording under way, a new null sink settled

  std::vector<std::uint8_t> tone(1875);  // 150 ms at 12500 Hz, a square wave of 446 Hz
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::uint8_t>(128 + 60 * ((i / 14) % 2));
  speakers->SetSpeaker(true);
  std::mt19937 random(7);
  std::vector<Clock::time_point> starts;
  for (int i = 0; i < effects; ++i) {
    speakers->KeepReady();
    starts.push_back(Clock::now());
    speakers->StartTransfer(tone, 12500);
    std::this_thread::sleep_for(400ms + std::chrono::milliseconds(random() % 100));
  }
  std::this_thread::sleep_for(500ms);
  onsets.Stop();
  speakers.reset();
  pclose(recording);  // parecord ends with its output's reader
  watcher.join();

  const std::vector<Clock::time_point> heard = onsets.Taken();
  std::vector<double> ms;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const Clock::time_point next = i + 1 < starts.size() ? starts[i + 1] : Clock::time_point::max();
    const auto onset = std::find_if(heard.begin(), heard.end(), [&](Clock::time_point t) { return t >= starts[i]; });
    if (onset != heard.end() && *onset < next) ms.push_back(std::chrono::duration<double, std::milli>(*onset - starts[i]).count());
  }
  if (ms.empty()) {
    std::printf("no effect was heard on the monitor\n");
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("StartTransfer to the sink's monitor, %zu of %d effects heard: median %.1f ms, 90%% %.1f ms, worst %.1f ms\n",
              ms.size(), effects, ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
  return ms.size() == starts.size() ? 0 : 1;
}
