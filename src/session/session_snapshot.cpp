#include "session/session_snapshot.h"

#include <iterator>

namespace tipsnake::session {

Session SessionEndedNow(RecordingHost& recorder, Session& recorded, Ticks now, const std::filesystem::path& folder) {
  const auto kept = static_cast<std::ptrdiff_t>(recorded.events.size());
  // Finish writes the end's numbers into the session (and, in text mode, the screen's check after
  // the stop); the next Finish writes them again, and the check is taken back out.
  recorder.Finish(kExitEndedFromOutside, folder);
  Session ended = recorded;
  recorded.events.erase(recorded.events.begin() + kept, recorded.events.end());
  Event stop;
  stop.kind = Event::Kind::kStop;
  stop.call = ended.calls;
  stop.at = now;
  ended.events.insert(ended.events.begin() + kept, stop);
  return ended;
}

void SnapshotHost::AfterCall() {
  if (recorder_ && SnapshotDue()) SnapshotTaken(SessionEndedNow(*recorder_, recorded_, inner_.Now(), folder_));
}

void SnapshotHost::WaitUntil(Ticks deadline) {
  inner_.WaitUntil(deadline);
  AfterCall();
}

void SnapshotHost::WaitForKeystroke() {
  inner_.WaitForKeystroke();
  AfterCall();
}

void SnapshotHost::PollInput() {
  inner_.PollInput();
  AfterCall();
}

void SnapshotHost::RetraceBegan() {
  inner_.RetraceBegan();
  AfterCall();
}

}  // namespace tipsnake::session
