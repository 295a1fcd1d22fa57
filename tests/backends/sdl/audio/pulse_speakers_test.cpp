// The desktop's speakers straight to a PulseAudio server (a private one with a null sink,
// started by sound_server_test.sh for each case): a new sound goes just after what the sink has
// read of the deep queue, the stream goes after a quiet spell and comes back for a key or an
// effect, a server that has gone is told as a lost output, and the game takes this way where a
// server answers. Skipped without PULSE_SERVER.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/audio/pulse_speakers.h"
#include "backends/sdl/audio/sdl_audio.h"

namespace tipsnake {
namespace {

constexpr std::uint32_t kCardRate = 12500;

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<std::uint8_t> Tone(std::size_t bytes) {
  std::vector<std::uint8_t> tone(bytes);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::uint8_t>(128 + 50 * ((i / 12) % 2));
  return tone;
}

class PulseServer : public testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("PULSE_SERVER")) GTEST_SKIP() << "no private sound server (run by sound_server_test.sh)";
    std::string whyNot;
    speakers_ = PulseSpeakers::Open(&whyNot);
    ASSERT_TRUE(speakers_) << whyNot;
    speakers_->SetSpeaker(true);
  }
  PulseSpeakers::Figures Now() const { return speakers_->Measure(); }
  // Waits until the output has written more than it had.
  bool WritesOn() {
    const auto writes = Now().writes;
    return WaitFor([&] { return Now().writes > writes; }, std::chrono::seconds(10));
  }
  bool Asleep() {
    return WaitFor([&] { return Now().asleep; }, std::chrono::seconds(30));
  }
  std::unique_ptr<PulseSpeakers> speakers_;
};

TEST_F(PulseServer, ANewSoundGoesJustAfterWhatTheSinkHasReadNotBehindTheQueue) {
  ASSERT_TRUE(WritesOn()) << "the stream never asked for its silence";
  // A null sink that has just started renders far ahead for a moment; then it takes the
  // latency the stream asks for, short although the queue is deep. The stream writes its
  // silence before the server has told its latency: only a latency told counts.
  ASSERT_TRUE(WaitFor([&] { return Now().sinkLatencyMilliseconds.value_or(1e9) < 15.0; }, std::chrono::seconds(20)))
      << "the sink's latency stayed at " << Now().sinkLatencyMilliseconds.value_or(-1) << " ms (-1: never told)";
  speakers_->StartTransfer(Tone(kCardRate), kCardRate);  // 1 s: the queue fills with it
  ASSERT_TRUE(WritesOn());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A second effect cuts into the first, over the queue, placed by the output's thread.
  const auto seams = Now().seams;
  speakers_->StartTransfer(Tone(kCardRate / 5), kCardRate);
  ASSERT_TRUE(WaitFor([&] { return Now().seams > seams; }, std::chrono::seconds(10))) << "the new sound was never placed";
  const auto f = Now();
  EXPECT_EQ(f.transfersStarted, 2u);
  EXPECT_GT(f.lastStartAheadMilliseconds, 0.0);
  EXPECT_LE(f.lastStartAheadMilliseconds, 15.0) << "the queue is deep: a sound behind it would wait up to 400 ms";
  ASSERT_TRUE(f.sinkLatencyMilliseconds) << "the server stopped telling the sink's latency";
  EXPECT_LT(f.lastStartAheadMilliseconds + *f.sinkLatencyMilliseconds, 25.0)
      << "written " << f.lastStartAheadMilliseconds << " ms after the sink's reading point, sink latency "
      << *f.sinkLatencyMilliseconds << " ms";
  EXPECT_FALSE(speakers_->Lost());
}

TEST_F(PulseServer, TheStreamGoesWhenQuietAndAKeyOrAnEffectBringsItBack) {
  speakers_->StartTransfer(Tone(kCardRate / 5), kCardRate);
  ASSERT_TRUE(Asleep()) << "the stream stayed through the quiet";

  speakers_->KeepReady();
  EXPECT_FALSE(Now().asleep);
  ASSERT_TRUE(WritesOn()) << "the key's stream never played its silence";

  // Keys keep it: one a second for longer than the quiet that ends it.
  for (int i = 0; i < 7; ++i) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_FALSE(Now().asleep) << "gone " << i + 1 << " s into the keys";
    speakers_->KeepReady();
  }

  ASSERT_TRUE(Asleep());
  const auto started = Now().transfersStarted;
  speakers_->StartTransfer(Tone(kCardRate / 5), kCardRate);
  EXPECT_EQ(Now().transfersStarted, started + 1);
  EXPECT_FALSE(Now().asleep);
  ASSERT_TRUE(WritesOn()) << "the effect's stream never played it";
  EXPECT_FALSE(speakers_->Lost());
}

TEST_F(PulseServer, AServerGoneIsALostOutput) {
  speakers_->StartTransfer(Tone(kCardRate / 5), kCardRate);
  const char* server = getenv("TEST_PULSEAUDIO_PID");
  ASSERT_TRUE(server) << "the script names the server's process";
  ASSERT_EQ(kill(static_cast<pid_t>(std::stol(server)), SIGKILL), 0);
  // The game's thread goes on handing over effects; the end says the output was lost.
  speakers_->StartTransfer(Tone(kCardRate / 5), kCardRate);
  EXPECT_TRUE(WaitFor([&] { return speakers_->Lost(); }, std::chrono::seconds(30))) << "the lost server went unnoticed";
  speakers_->StartTransfer(Tone(kCardRate / 5), kCardRate);
  speakers_->StopTransfer();
}

TEST_F(PulseServer, AServerThatStallsForASecondDoesNotHoldTheGame) {
  const char* server = getenv("TEST_PULSEAUDIO_PID");
  ASSERT_TRUE(server) << "the script names the server's process";
  const auto pid = static_cast<pid_t>(std::stol(server));
  speakers_->StartTransfer(Tone(kCardRate), kCardRate);
  ASSERT_TRUE(WritesOn());
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  // The game's thread hands over effects as ever while the server does not answer: none of
  // these may wait for it (were one to, the case would never end).
  const auto started = Now().transfersStarted;
  for (int i = 0; i < 20; ++i) {
    speakers_->StartTransfer(Tone(kCardRate / 10), kCardRate);
    speakers_->KeepReady();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(Now().transfersStarted, started + 20);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  speakers_->StartTransfer(Tone(kCardRate / 5), kCardRate);
  EXPECT_TRUE(WritesOn()) << "the output did not go on after the stall";
  EXPECT_FALSE(speakers_->Lost());
}

TEST_F(PulseServer, TheGameTakesTheServerUnlessAnotherDriverIsNamed) {
  speakers_.reset();
  struct Case {
    const char* driver;  // SDL_AUDIODRIVER, or null for none
    bool pulse;
  };
  for (const Case c : {Case{nullptr, true}, Case{"pulseaudio", true}, Case{"disk", false}}) {
    if (c.driver) {
      setenv("SDL_AUDIODRIVER", c.driver, 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    std::string whyNot;
    auto speakers = OpenDesktopSpeakers(&whyNot);
    ASSERT_TRUE(speakers) << (c.driver ? c.driver : "no driver named") << ": " << whyNot;
    EXPECT_EQ(dynamic_cast<PulseSpeakers*>(speakers.get()) != nullptr, c.pulse) << (c.driver ? c.driver : "none");
    EXPECT_EQ(dynamic_cast<SdlAudio*>(speakers.get()) != nullptr, !c.pulse) << (c.driver ? c.driver : "none");
  }
}

}  // namespace
}  // namespace tipsnake
