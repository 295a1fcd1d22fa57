#pragma once
#include "session/session_file.h"

namespace tipsnake::session {

// Told of a recording as it is made, so a file can be written as the run goes (a run that is
// killed keeps what was played): the head, each event as the RecordingHost adds it, and the end.
class RecordingObserver {
 public:
  virtual ~RecordingObserver() = default;
  // The session's head (no events yet), when the recording starts.
  virtual void HeadMade(const Session& head) = 0;
  virtual void EventAdded(const Event& event) = 0;
  // After the kGame event of a game that ended: its mode, which the session does not keep.
  virtual void GameEnded(double promille, bool hard) {
    (void)promille;
    (void)hard;
  }
  // The session is complete: its end line's numbers and the final high-score file are set.
  virtual void Finished(const Session& session) = 0;
};

}  // namespace tipsnake::session
