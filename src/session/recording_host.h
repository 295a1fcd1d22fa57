#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "backends/host.h"
#include "session/recording_observer.h"
#include "session/session_file.h"

namespace tipsnake::session {

// Records a run: forwards every call to the real host and notes what input each one brought.
// An observer, when given, is told of the session's head at once and of each event as it comes.
class RecordingHost : public Host {
 public:
  RecordingHost(Host& inner, Session& session, RecordingObserver* observer = nullptr)
      : inner_(inner), session_(session), observer_(observer) {
    if (observer_) observer_->HeadMade(session_);
  }

  void Attach(Machine& machine) override;
  ConsoleSink* Console() override { return inner_.Console(); }
  Ticks Now() override { return inner_.Now(); }
  void WaitUntil(Ticks deadline) override;
  void WaitForKeystroke() override;
  void PollInput() override;
  std::optional<std::string> ReadTypedLine() override;
  void VideoModeSet(std::uint8_t mode) override;
  void RetraceBegan() override;
  TimeOfDay LocalTime() override;
  AudioOutput* Audio() override { return inner_.Audio(); }
  void GameOver(double promille, bool hard) override;

  // Completes the session once the program has ended with `exitCode` in `folder`.
  void Finish(int exitCode, const std::filesystem::path& folder);

 private:
  template <typename F>
  void Counted(F&& call);
  void Add(Event event);
  void AddScreenCheck();
  Host& inner_;
  Session& session_;
  RecordingObserver* observer_;
  Machine* machine_ = nullptr;
  std::uint64_t calls_ = 0, retraces_ = 0;
};

}  // namespace tipsnake::session
