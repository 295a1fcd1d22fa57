/*
 * Turns submitted bytes into a Verdict. ReadSubmission stops at the first check that fails and
 * puts its reason in `refused`. CheckSession starts with that same function, prepares the scratch
 * folder, locks down, and then runs the recorded arguments on a Machine whose host is an
 * EntryWatch around a headless one. A divergence or exhausted memory thrown during the run becomes
 * a refusal, and entries are read from the watch only after a run that threw neither.
 */
#include "hall/session_check.h"

#include <new>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "hall/budget.h"
#include "hall/entry_watch.h"
#include "session/session_folders.h"
#include "shell/run_tipsnake.h"

namespace tipsnake::hall {

// `folder` is declared before `files`, so it is already set when Begin reads it; `from` has been
// moved away by then.
ReleasedData::ReleasedData(std::filesystem::path from) : folder(std::move(from)), files(session::Begin(folder, {}).data) {}

std::optional<session::Session> ReadSubmission(std::string_view bytes, const ReleasedData& data, Verdict* refused) {
  std::string error;
  auto recorded = session::Parse(bytes, &error);
  if (!recorded) {
    *refused = Refusing(Refusal::kNotASession, "This is not a session file: " + error + ".");
    return std::nullopt;
  }
  if (recorded->version != session::kProgramVersion) {
    *refused = Refusing(Refusal::kOtherVersion, "The session was recorded by \"" + recorded->version +
                                                   "\"; this hall replays \"" + std::string(session::kProgramVersion) + "\" only.");
    return std::nullopt;
  }
  // Files are matched by position, not by name: `recorded->data` must list them in the order of
  // `data.files` and be no shorter.
  for (std::size_t i = 0; i < data.files.size(); ++i) {
    const session::DataChecksum& ours = data.files[i];
    if (recorded->data[i] == ours) continue;
    const std::string why = !recorded->data[i].checksum ? "the session was recorded without " + ours.name
                            : !ours.checksum           ? "the session was recorded with " + ours.name + ", which this hall lacks"
                                                       : "its " + ours.name + " is not this hall's";
    *refused = Refusing(Refusal::kOtherData, "Recorded with other data files than this hall's: " + why + ".");
    return std::nullopt;
  }
  // The hours in the message are cut to a whole number: 45000 claimed seconds are 12.5 hours and
  // read as 12.
  if (OverPlayLimit(*recorded)) {
    *refused = Refusing(Refusal::kOverBudget, "The session claims " + std::to_string(static_cast<long long>(ClaimedPlaySeconds(*recorded) / 3600)) +
                                                 " hours of play; the hall replays sessions of at most 10 hours.");
    return std::nullopt;
  }
  return recorded;
}

Verdict CheckSession(std::string_view bytes, const std::filesystem::path& data, const std::filesystem::path& scratch,
                     const LockDownStep& lockDown) {
  Verdict verdict;
  const auto recorded = ReadSubmission(bytes, ReleasedData(data), &verdict);
  if (!recorded) return verdict;
  std::string error;
  if (!session::PrepareScratchFolder(*recorded, data, scratch, &error)) {
    return Refusing(Refusal::kVerifierFailed, "The hall could not prepare the replay: " + error + ".");
  }
  // An empty `lockDown` skips this step; one that returns false ends the check before a Machine
  // exists.
  if (lockDown && !lockDown(scratch, &error)) {
    return Refusing(Refusal::kVerifierFailed, "The hall could not lock the replay down: " + error + ".");
  }
  HeadlessHost headless;
  headless.SetAudioAvailable(false);  // the card plays unheard; nothing of the game depends on it
  EntryWatch host(headless, *recorded, scratch);
  try {
    Machine machine(host, scratch);
    const int exitCode = RunTipsnake(machine, recorded->arguments);
    // Inside the try as well, so a ReplayDiverged thrown while finishing is still answered with a
    // refusal.
    host.Finish(exitCode, scratch);
    host.RunEnded();
  } catch (const session::ReplayDiverged& diverged) {
    std::string reason = diverged.what();
    // The cast matters: toupper is undefined for a negative char.
    if (!reason.empty()) reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    return Refusing(Refusal::kReplayDiffers, reason + ".");
  } catch (const std::bad_alloc&) {
    return Refusing(Refusal::kOverBudget, "The replay ran out of the memory it is given.");
  }
  verdict = Verdict{};
  verdict.accepted = true;
  verdict.entries = host.Entries();
  verdict.retraces = host.Retraces();
  verdict.version = std::string(session::kProgramVersion);
  return verdict;
}

}  // namespace tipsnake::hall
