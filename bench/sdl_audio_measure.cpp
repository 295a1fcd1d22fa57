// sdl_audio_measure: opens the desktop's sound output (SdlAudio) and measures it, printing the
// figures: the device's buffer, the time from StartTransfer to the callback that starts the new
// transfer (so, with one buffer in the device, how soon a new effect is heard), how soon an idle
// device is paused, and the CPU time the process spends while paused and while playing.
// Not a test: it needs an audio device (SDL_AUDIODRIVER picks the driver, e.g. pulseaudio, dummy).
// The game opens the device when it detects the card at start-up, long before its first effect;
// here too the first effect waits until the device has settled.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "backends/sdl/audio/sdl_audio.h"
#include "process_cpu.h"

int main() {
  using namespace std::chrono_literals;
  const double withoutDevice = CpuPercentOver(2.0);
  std::string whyNot;
  auto audio = tipsnake::SdlAudio::Open(&whyNot);
  if (!audio) {
    std::printf("no audio output: %s\n", whyNot.c_str());
    return 1;
  }
  auto f = audio->Measure();
  std::printf("driver %s: %d Hz, %d channel(s), %d frames a buffer (%.2f ms)\n", SDL_GetCurrentAudioDriver(),
              f.deviceRate, f.deviceChannels, f.deviceFrames, f.BufferMilliseconds());

  std::this_thread::sleep_for(2500ms);  // a new PulseAudio stream first plays out the sink's latency
  std::vector<std::uint8_t> effect(2500);  // 0.2 s at 12500 Hz
  for (std::size_t i = 0; i < effect.size(); ++i) effect[i] = static_cast<std::uint8_t>(128 + 60 * ((i / 14) % 2));

  // Effects started at random moments, often cutting off the one before.
  std::mt19937 random(7);
  std::vector<double> delays;
  audio->SetSpeaker(true);
  for (int i = 0; i < 300; ++i) {
    const auto before = audio->Measure().callbacks;
    audio->StartTransfer(effect, 12500);
    while (audio->Measure().callbacks == before) std::this_thread::sleep_for(200us);
    std::this_thread::sleep_for(1ms);
    delays.push_back(static_cast<double>(audio->Measure().lastStartDelayMicroseconds) / 1000.0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
  }
  for (std::size_t i = 0; i < delays.size(); ++i) {
    if (delays[i] > 10.0) std::printf("  effect %zu: %.2f ms\n", i, delays[i]);
  }
  std::sort(delays.begin(), delays.end());
  const double median = delays[delays.size() / 2], p99 = delays[delays.size() * 99 / 100], worst = delays.back();
  f = audio->Measure();
  std::printf("StartTransfer to the callback that starts it, %zu effects: median %.2f ms, 99%% %.2f ms, worst %.2f ms\n",
              delays.size(), median, p99, worst);
  std::printf("  heard after that callback's buffer has gone through the device: worst %.2f ms + device latency\n",
              worst + f.BufferMilliseconds());

  // How soon the device is paused once an effect has played out.
  std::this_thread::sleep_for(500ms);
  audio->StartTransfer(effect, 12500);
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(50ms);
  while (!audio->Measure().idle) std::this_thread::sleep_for(500us);
  const double pausedAfter = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::printf("a 200 ms effect: device paused %.1f ms after it started\n", pausedAfter);

  const auto callbacksBefore = audio->Measure().callbacks;
  const double idle = CpuPercentOver(1.5);
  const auto idleCallbacks = audio->Measure().callbacks - callbacksBefore;
  std::this_thread::sleep_for(4000ms);
  const bool closed = audio->Measure().closed;
  const double silent = CpuPercentOver(3.0);
  std::vector<std::uint8_t> longOne(12500 * 4, 128);
  audio->StartTransfer(longOne, 12500);
  const double playing = CpuPercentOver(3.0);
  std::printf("CPU of the process, in %% of one core: %.2f before the device was opened, %.2f while paused (%llu "
              "callbacks in 1.5 s), %.2f after 5.5 s of silence (device %s), %.2f while playing\n",
              withoutDevice, idle, static_cast<unsigned long long>(idleCallbacks), silent,
              closed ? "closed" : "still open", playing);
  audio->StopTransfer();

  // Effects after a silence long enough to close the device: it is opened again for each, by
  // the effect itself, or by a key 300 ms before it.
  for (bool key : {false, true}) {
  std::vector<double> afterSilence;
  const auto reopenedBefore = audio->Measure().reopenings;
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(5500ms);
    if (key) {
      audio->KeepReady();
      std::this_thread::sleep_for(300ms);
    }
    const auto before = audio->Measure().callbacks;
    audio->StartTransfer(effect, 12500);
    for (int wait = 0; wait < 10000 && audio->Measure().callbacks == before; ++wait) std::this_thread::sleep_for(200us);
    std::this_thread::sleep_for(1ms);
    afterSilence.push_back(static_cast<double>(audio->Measure().lastStartDelayMicroseconds) / 1000.0);
  }
  std::sort(afterSilence.begin(), afterSilence.end());
  std::printf("after 5.5 s of silence%s, %zu effects (the device opened again %llu times): median %.2f ms, worst %.2f ms\n",
              key ? " and a key 300 ms before" : "", afterSilence.size(),
              static_cast<unsigned long long>(audio->Measure().reopenings - reopenedBefore),
              afterSilence[afterSilence.size() / 2], afterSilence.back());
  }
  return 0;
}
