#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_script.h"
#include "platform/host.h"
#include "platform/text_console.h"

namespace tipsnake {

// Thrown when a headless run has nothing left to do: the script has no input left while the
// program waits for some, or the script's end time has come. It is not caught by the game.
struct ScriptEnded {
  std::string waitingFor;  // "a key", "a typed line", or "the end of the script"
  Ticks at = 0;
};

// The test machine: a virtual clock that only DelayMs and WaitRetrace move (nothing sleeps),
// keys and typed lines from a script at virtual times, and everything the program shows kept
// for inspection.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HeadlessScript script = {}, TimeOfDay timeOfDay = {12, 0, 0, 0});

  void Attach(Pc& pc) override;
  ConsoleSink* Console() override { return nullptr; }
  Ticks Now() override { return now_; }
  void WaitUntil(Ticks deadline) override;
  void WaitForKeystroke() override;
  void PollInput() override;
  std::optional<std::string> ReadTypedLine() override;
  void VideoModeSet(std::uint8_t mode) override;
  void RetraceBegan() override;
  TimeOfDay LocalTime() override { return timeOfDay_; }

  // What the run did, for tests.
  std::uint64_t Retraces() const { return retraces_; }
  const std::vector<std::uint8_t>& ModesSet() const { return modesSet_; }
  // The virtual times (milliseconds) of the waits DelayMs asked for, in order.
  Ticks TicksWaited() const { return ticksWaited_; }

  // Called at each retrace (after it began) and at each snapshot step; tests may hook in.
  std::function<void(Ticks)> onRetrace;
  // Where snapshot and console steps write their files (relative names are relative to it).
  std::filesystem::path outputFolder = ".";
  // Files written by snapshot and console steps, and errors met writing them.
  std::vector<std::filesystem::path> written;
  std::vector<std::string> outputErrors;

 private:
  void RunStepsUpTo(Ticks t);
  void WriteSnapshot(const std::string& file);
  void WriteConsoleDump(const std::string& file);

  HeadlessScript script_;
  std::size_t next_ = 0;  // next script step not yet run
  std::vector<std::string> typedLines_;  // lines typed and not yet read
  bool inputEnded_ = false;
  TimeOfDay timeOfDay_;
  Pc* pc_ = nullptr;
  Ticks now_ = 0;
  Ticks ticksWaited_ = 0;
  std::uint64_t retraces_ = 0;
  std::vector<std::uint8_t> modesSet_;
};

}  // namespace tipsnake
