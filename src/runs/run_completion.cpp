#include "runs/run_completion.h"

#include <algorithm>
#include <cmath>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "session/recording_host.h"
#include "session/replay_host.h"
#include "session/session_folders.h"
#include "shell/run_tipsnake.h"

namespace tipsnake::runs {

namespace {

using session::Event;
using session::Session;

// Notes the best Hard game of the replayed run: the session does not say a game's mode.
class BestHardGame : public session::RecordingObserver {
 public:
  void HeadMade(const Session&) override {}
  void EventAdded(const Event&) override {}
  void GameEnded(double promille, bool hard) override {
    if (hard && std::isfinite(promille) && (!best || promille > *best)) best = promille;
  }
  void Finished(const Session&) override {}
  std::optional<double> best;
};

// An event's line without its time, to compare what a replay recorded with the file.
std::string Untimed(Event e) {
  e.at = 0;
  return session::FormatEvent(e);
}

// Replays the first `kept` events of `unfinished` with the window closed at call `stopCall` at
// time `stopAt`, and records that replay.
std::optional<CompletedRun> ReplayClosedAt(const Session& unfinished, std::size_t kept, std::uint64_t stopCall,
                                           Ticks stopAt, const std::filesystem::path& data, std::string* error) {
  Session played = unfinished;
  played.events.resize(kept);
  Event stop;
  stop.kind = Event::Kind::kStop;
  stop.call = stopCall;
  stop.at = stopAt;
  played.events.push_back(stop);
  played.calls = stopCall;
  played.exitCode = 0;  // a closed window ends the program so

  const session::ScratchFolder scratchFolder;
  const std::filesystem::path& scratch = scratchFolder.Path();
  if (!session::PrepareScratchFolder(played, data, scratch, error)) return std::nullopt;
  HeadlessHost quiet;
  quiet.SetAudioAvailable(false);
  session::ReplayHost replay(quiet, played, scratch, false);
  CompletedRun completed;
  Session& out = completed.session;
  out = played;
  out.events.clear();
  BestHardGame best;
  session::RecordingHost recorder(replay, out, &best);
  Machine machine(recorder, scratch);
  try {
    recorder.Finish(RunTipsnake(machine, played.arguments), scratch);
  } catch (const session::ReplayDiverged& diverged) {
    *error = diverged.what();
    return std::nullopt;
  } catch (...) {
    *error = "the replay stopped on the test machine";
    return std::nullopt;
  }
  // The events replayed are the file's own, at their own times; what comes after them (the stop,
  // the text screen the program ended with) at the stop's.
  if (out.events.size() < kept) {
    *error = "the program ended before the recorded call " + std::to_string(played.events[out.events.size()].call);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < out.events.size(); ++i) {
    if (i < kept && Untimed(out.events[i]) != Untimed(played.events[i])) {
      *error = "the replay does not give the recorded event of call " + std::to_string(played.events[i].call);
      return std::nullopt;
    }
    out.events[i].at = i < kept ? played.events[i].at : stopAt;
  }
  completed.bestHard = best.best;
  return completed;
}

}  // namespace

std::optional<CompletedRun> CompleteRun(const Session& unfinished, const std::vector<std::filesystem::path>& dataFolders,
                                        std::string* error) {
  const auto data = std::find_if(dataFolders.begin(), dataFolders.end(), [&](const std::filesystem::path& folder) {
    return !folder.empty() && session::CheckCompatible(unfinished, folder).empty();
  });
  if (data == dataFolders.end()) {
    *error = dataFolders.empty() || dataFolders.front().empty() ? "no folder holds its data files"
                                                                : session::CheckCompatible(unfinished, dataFolders.front());
    return std::nullopt;
  }
  const std::vector<Event>& events = unfinished.events;
  // A window closed already (the file has the stop), else closed at the call after the last event.
  if (!events.empty() && events.back().kind == Event::Kind::kStop) {
    return ReplayClosedAt(unfinished, events.size() - 1, events.back().call, events.back().at, *data, error);
  }
  const std::uint64_t lastCall = events.empty() ? 0 : events.back().call;
  const Ticks lastAt = events.empty() ? 0 : events.back().at;
  if (lastCall >= session::kMaxCalls) {
    *error = "it has no call left to end in";
    return std::nullopt;
  }
  if (auto completed = ReplayClosedAt(unfinished, events.size(), lastCall + 1, lastAt, *data, error)) return completed;
  const std::string first = *error;
  const auto lastCallBegins = std::find_if(events.begin(), events.end(), [&](const Event& e) { return e.call == lastCall; });
  if (lastCall > 0) {
    const auto kept = static_cast<std::size_t>(lastCallBegins - events.begin());
    const Ticks keptAt = kept > 0 ? events[kept - 1].at : 0;
    if (auto completed = ReplayClosedAt(unfinished, kept, lastCall, keptAt, *data, error)) return completed;
  }
  *error = first;
  return std::nullopt;
}

}  // namespace tipsnake::runs
