#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "backends/host.h"
#include "session/recording_host.h"
#include "session/session_file.h"

namespace tipsnake::session {

// The exit code of a run ended from outside, as a closed window ends it.
inline constexpr int kExitEndedFromOutside = 0;

// The session of a run that goes on, as it would be if the run were ended from outside now,
// during the call `recorder` is in: the events so far, a stop at that call, then the end line and
// the final scores as Finish writes them. The recording itself goes on unchanged. Only to be
// called from inside one of the recorder's calls, by the host it forwards them to.
Session SessionEndedNow(RecordingHost& recorder, Session& recorded, Ticks now, const std::filesystem::path& folder);

// Stands between a RecordingHost and the host it records, forwarding every call, and gives
// whoever derives from it the session ended as of now (SessionEndedNow) whenever SnapshotDue()
// says so. It asks only in the waits, the key polls and the retraces: there a run's state is the
// one a replay stopped at that call has (a typed line or a mode set is half done inside its call).
class SnapshotHost : public Host {
 public:
  SnapshotHost(Host& inner, Session& recorded, std::filesystem::path folder)
      : inner_(inner), recorded_(recorded), folder_(std::move(folder)) {}

  // The recorder that forwards its calls here; no snapshot is taken before it is known.
  void Follow(RecordingHost& recorder) { recorder_ = &recorder; }

  void Attach(Machine& machine) override { inner_.Attach(machine); }
  ConsoleSink* Console() override { return inner_.Console(); }
  Ticks Now() override { return inner_.Now(); }
  void WaitUntil(Ticks deadline) override;
  void WaitForKeystroke() override;
  void PollInput() override;
  std::optional<std::string> ReadTypedLine() override { return inner_.ReadTypedLine(); }
  void VideoModeSet(std::uint8_t mode) override { inner_.VideoModeSet(mode); }
  void RetraceBegan() override;
  TimeOfDay LocalTime() override { return inner_.LocalTime(); }
  AudioOutput* Audio() override { return inner_.Audio(); }
  void GameOver(double promille, bool hard) override { inner_.GameOver(promille, hard); }

 protected:
  // Asked after each wait, key poll and retrace: whether to take a snapshot now.
  virtual bool SnapshotDue() = 0;
  virtual void SnapshotTaken(const Session& ended) = 0;
  const std::filesystem::path& Folder() const { return folder_; }
  Session& Recorded() { return recorded_; }

 private:
  void AfterCall();
  Host& inner_;
  Session& recorded_;
  std::filesystem::path folder_;
  RecordingHost* recorder_ = nullptr;
};

}  // namespace tipsnake::session
