// pulse_speakers_measure: opens the desktop's sound output straight to the PulseAudio server
// (PulseSpeakers) and measures it, printing the figures: how far after the server's reading
// point a new effect is written and the sink's latency (together, StartTransfer to the
// speakers), how long a stream made again after a quiet spell takes to play, and the CPU time
// the process spends awake and quiet, asleep, and playing.
// Not a test: it needs a PulseAudio server (PULSE_SERVER, or the session's).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "backends/sdl/audio/pulse_speakers.h"
#include "process_cpu.h"

namespace {

void Print(const char* what, std::vector<double> ms) {
  if (ms.empty()) {
    std::printf("%s: none, the server told no latency\n", what);
    return;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s, %zu effects: median %.2f ms, 99%% %.2f ms, worst %.2f ms\n", what, ms.size(), ms[ms.size() / 2],
              ms[ms.size() * 99 / 100], ms.back());
}

}  // namespace

int main() {
  using namespace std::chrono_literals;
  std::string whyNot;
  auto speakers = tipsnake::PulseSpeakers::Open(&whyNot);
  if (!speakers) {
    std::printf("no PulseAudio server: %s\n", whyNot.c_str());
    return 1;
  }
  std::this_thread::sleep_for(2500ms);  // a null sink that has just started renders far ahead at first
  std::vector<std::uint8_t> effect(2500);  // 0.2 s at 12500 Hz
  for (std::size_t i = 0; i < effect.size(); ++i) effect[i] = static_cast<std::uint8_t>(128 + 60 * ((i / 14) % 2));
  speakers->SetSpeaker(true);

  // Effects started at random moments, often cutting off the one before.
  std::mt19937 random(7);
  std::vector<double> toSpeakers;
  for (int i = 0; i < 300; ++i) {
    speakers->StartTransfer(effect, 12500);
    const auto f = speakers->Measure();
    if (f.sinkLatencyMilliseconds) toSpeakers.push_back(f.lastStartAheadMilliseconds + *f.sinkLatencyMilliseconds);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
  }
  Print("StartTransfer to the speakers (written after the server's reading point, plus the sink's latency)",
        toSpeakers);

  std::this_thread::sleep_for(500ms);
  const double awake = CpuPercentOver(2.0);
  std::this_thread::sleep_for(4000ms);
  const bool asleep = speakers->Measure().asleep;
  const double sleeping = CpuPercentOver(3.0);
  std::vector<std::uint8_t> longOne(12500 * 4, 128);
  speakers->StartTransfer(longOne, 12500);
  const double playing = CpuPercentOver(3.0);
  std::printf("CPU of the process, in %% of one core: %.2f awake and quiet, %.2f after 6.5 s of silence (stream %s), "
              "%.2f while playing\n", awake, sleeping, asleep ? "gone" : "still there", playing);
  speakers->StopTransfer();

  // Effects after a silence long enough to let the stream go: made again by the effect itself,
  // or by a key 300 ms before it. Timed to the first write of the effect into the new stream.
  for (bool key : {false, true}) {
    std::vector<double> afterSilence, sinks;
    for (int i = 0; i < 6; ++i) {
      std::this_thread::sleep_for(5500ms);
      if (key) {
        speakers->KeepReady();
        std::this_thread::sleep_for(300ms);
      }
      const auto writes = speakers->Measure().writes;
      const auto start = std::chrono::steady_clock::now();
      speakers->StartTransfer(effect, 12500);
      while (speakers->Measure().writes == writes) std::this_thread::sleep_for(100us);
      const double written = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const auto f = speakers->Measure();
      afterSilence.push_back(written + f.lastStartAheadMilliseconds);
      if (f.sinkLatencyMilliseconds) sinks.push_back(*f.sinkLatencyMilliseconds);
    }
    // A sink that had no stream for a while may report a long latency at first (PulseAudio's
    // null sink renders far ahead while idle; a real sink is rewound), so it is shown apart.
    Print(key ? "after 5.5 s of silence and a key 300 ms before, into the stream"
              : "after 5.5 s of silence, into the stream made again for it",
          afterSilence);
    Print("  the sink's latency then", sinks);
  }
  return 0;
}
