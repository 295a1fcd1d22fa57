#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/host.h"
#include "session/session_file.h"

namespace tipsnake::session {

// What a mismatching replay stops with (not caught by the game).
struct ReplayDiverged : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Plays a recorded session: answers the input calls from the recording and ignores the real
// keys (the real host still runs every wait, so a window keeps handling its events). With
// `paced`, waits for keys and typed lines last until the time they came in the recording.
class ReplayHost : public Host {
 public:
  ReplayHost(Host& inner, const Session& session, std::filesystem::path dataFolder, bool paced);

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

  // Checks the end of the run (exit code, everything played, the final high-score file in
  // `folder`); throws ReplayDiverged when it differs. Nothing is checked after Interrupted().
  void Finish(int exitCode, const std::filesystem::path& folder);

  std::uint64_t Retraces() const { return retraces_; }
  // The real host ended the run (its window was closed) before the recording did.
  bool Interrupted() const { return interrupted_; }
  const std::vector<std::string>& GamesEnded() const { return games_; }
  // The screen shown now, named by the picture it shows most of.
  std::string ScreenName();

  // For kept sessions made to match a changed program: the replayed session itself (the same
  // object) takes the text screen checks the replay shows, added where it has none.
  void RestampScreenChecks(Session& replayed) { restamp_ = &replayed; }

 private:
  template <typename F>
  void Step(F&& call, bool pace);
  [[noreturn]] void Diverge(const std::string& what);
  // Compares the text screen with the recording's check at this call, when it has one.
  void CheckScreen();
  Session* restamp_ = nullptr;
  const Event* Next() const { return next_ < session_.events.size() ? &session_.events[next_] : nullptr; }
  Host& inner_;
  const Session& session_;
  std::filesystem::path dataFolder_;
  bool paced_;
  Machine* machine_ = nullptr;
  std::uint64_t calls_ = 0, retraces_ = 0;
  std::size_t next_ = 0;
  std::uint8_t mode_ = 3;
  bool interrupted_ = false;
  std::optional<std::optional<std::string>> typed_;
  std::vector<std::string> games_;
};

}  // namespace tipsnake::session
