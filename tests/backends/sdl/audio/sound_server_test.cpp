// The desktop's sound output through a real sound server (a private PulseAudio server with a
// null sink, started by sound_server_test.sh): the device closes after a quiet spell and opens
// again for the next effect or key, and a server that has gone by then is told as a lost output.
// Skipped without PULSE_SERVER.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/audio/sdl_audio.h"

namespace tipsnake {
namespace {

constexpr std::uint32_t kCardRate = 12500;

// Waits for `condition`, at most `limit`; false when it never held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<std::uint8_t> Tone() {
  std::vector<std::uint8_t> bytes(kCardRate / 5);  // 0.2 s
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(128 + 50 * ((i / 12) % 2));
  return bytes;
}

class SoundServer : public testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("PULSE_SERVER")) GTEST_SKIP() << "no private sound server (run by sound_server_test.sh)";
    std::string whyNot;
    audio_ = SdlAudio::Open(&whyNot);
    ASSERT_TRUE(audio_) << whyNot;
    audio_->SetSpeaker(true);
  }
  // Plays the tone and waits until the callback has taken it and the device is idle again.
  void PlayToTheEnd() {
    const auto started = audio_->Measure().transfersStarted;
    const auto callbacks = audio_->Measure().callbacks;
    audio_->StartTransfer(Tone(), kCardRate);
    ASSERT_EQ(audio_->Measure().transfersStarted, started + 1);
    ASSERT_TRUE(WaitFor([&] { return audio_->Measure().callbacks > callbacks + 5; }, std::chrono::seconds(10)))
        << "the tone was never played";
    ASSERT_TRUE(WaitFor([&] { return audio_->Measure().idle; }, std::chrono::seconds(10)))
        << "the device was never paused after the tone";
  }
  bool WaitUntilClosed() {
    return WaitFor([&] { return audio_->Measure().closed; }, std::chrono::seconds(30));
  }
  std::unique_ptr<SdlAudio> audio_;
};

TEST_F(SoundServer, AQuietDeviceClosesAndTheNextEffectOrKeyOpensItAgain) {
  PlayToTheEnd();
  ASSERT_TRUE(WaitUntilClosed()) << "the device stayed open through the quiet";
  EXPECT_TRUE(audio_->Measure().idle);

  // An effect opens it again and plays.
  PlayToTheEnd();
  EXPECT_EQ(audio_->Measure().reopenings, 1u);
  EXPECT_FALSE(audio_->Measure().closed);

  // A key opens it again too, paused, ready for the effect that follows.
  ASSERT_TRUE(WaitUntilClosed());
  audio_->KeepReady();
  ASSERT_TRUE(WaitFor([&] { return !audio_->Measure().closed; }, std::chrono::seconds(10)))
      << "the key did not open the device";
  EXPECT_EQ(audio_->Measure().reopenings, 2u);
  EXPECT_TRUE(audio_->Measure().idle) << "opened for a key, the device stays paused";
  PlayToTheEnd();
  EXPECT_EQ(audio_->Measure().reopenings, 2u) << "the effect found the device open";
  EXPECT_FALSE(audio_->Lost());
}

TEST_F(SoundServer, KeysKeepTheDeviceOpen) {
  PlayToTheEnd();
  // A key every second for eight seconds: longer than the quiet that closes the device.
  for (int i = 0; i < 8; ++i) {
    audio_->KeepReady();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_FALSE(audio_->Measure().closed) << "closed " << i + 1 << " s into the keys";
  }
  EXPECT_TRUE(WaitUntilClosed()) << "after the keys the device closes as before";
}

TEST_F(SoundServer, AServerGoneWhileTheDeviceWasClosedIsALostOutput) {
  PlayToTheEnd();
  ASSERT_TRUE(WaitUntilClosed());
  const char* server = getenv("TEST_PULSEAUDIO_PID");
  ASSERT_TRUE(server) << "the script names the server's process";
  ASSERT_EQ(kill(static_cast<pid_t>(std::stol(server)), SIGKILL), 0);
  // The effect cannot be heard; the game's thread goes on, and the end says so.
  audio_->StartTransfer(Tone(), kCardRate);
  EXPECT_TRUE(WaitFor([&] { return audio_->Lost(); }, std::chrono::seconds(30))) << "the lost server went unnoticed";
  audio_->StopTransfer();
}

}  // namespace
}  // namespace tipsnake
