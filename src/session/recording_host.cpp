/*
 * Wraps another host and turns what its calls bring into numbered events from which a run can be
 * replayed. Calls sent through Counted raise calls_, and Add stamps each event with that number
 * and the current time. LocalTime and GameOver raise no count, so their events carry the number of
 * the last counted call. Attach must come first, because Counted reads the machine's keyboard.
 */
#include "session/recording_host.h"


#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "session/promille_text.h"
#include "session/session_folders.h"

namespace tipsnake::session {

void RecordingHost::Attach(Machine& machine) {
  machine_ = &machine;
  inner_.Attach(machine);
}

void RecordingHost::Add(Event event) {
  event.call = calls_;
  event.at = inner_.Now();
  session_.events.push_back(std::move(event));
  if (observer_) observer_->EventAdded(session_.events.back());
}

// The count goes up before the call, so the first call's events carry number 1. Keys are noted
// once the call returns; if it throws, an error or stop event is noted instead and the exception
// goes on to the caller.
template <typename F>
void RecordingHost::Counted(F&& call) {
  ++calls_;
  const KeyboardBuffer before = machine_->keyboard();
  const auto keysArrived = [&] {
    // The hosts only ever add keys at the end of the buffer, and the game takes none during a
    // call: what the buffer holds beyond what it held before came in during this call.
    KeyboardBuffer now = machine_->keyboard();
    // Works on a copy, so the game's own buffer keeps its keys. With 2 keys before and 3 now, two
    // are dropped and the third becomes an event.
    for (int i = 0; i < before.Count(); ++i) now.Pop();
    while (!now.Empty()) {
      Event e;
      e.kind = Event::Kind::kKey;
      e.key = now.Pop();
      Add(std::move(e));
    }
  };
  try {
    call();
  } catch (const RunTimeError& error) {
    Event e;
    e.kind = Event::Kind::kError;
    e.code = error.code;
    e.text = error.location;
    Add(std::move(e));
    throw;
  } catch (...) {
    Event e;
    e.kind = Event::Kind::kStop;
    Add(std::move(e));
    throw;
  }
  keysArrived();
}

void RecordingHost::WaitUntil(Ticks deadline) { Counted([&] { inner_.WaitUntil(deadline); }); }
void RecordingHost::WaitForKeystroke() { Counted([&] { inner_.WaitForKeystroke(); }); }
void RecordingHost::PollInput() { Counted([&] { inner_.PollInput(); }); }
void RecordingHost::VideoModeSet(std::uint8_t mode) {
  Counted([&] { inner_.VideoModeSet(mode); });
  if (mode == 0x13) AddScreenCheck();  // the text screen as it was left
}

void RecordingHost::AddScreenCheck() {
  Event e;
  e.kind = Event::Kind::kScreen;
  e.checksum = TextScreenChecksum(*machine_);
  Add(std::move(e));
}

// An empty optional means the input has ended and is recorded as kInputEnded, which keeps it apart
// from an empty line.
std::optional<std::string> RecordingHost::ReadTypedLine() {
  std::optional<std::string> line;
  Counted([&] { line = inner_.ReadTypedLine(); });
  Event e;
  e.kind = line ? Event::Kind::kLine : Event::Kind::kInputEnded;
  if (line) e.text = *line;
  Add(std::move(e));
  AddScreenCheck();  // the screen the line was typed at
  return line;
}

// Retraces count from 1, and every kFrameCheckEvery-th one stores a checksum of the frame along
// with its number.
void RecordingHost::RetraceBegan() {
  Counted([&] { inner_.RetraceBegan(); });
  if (++retraces_ % kFrameCheckEvery == 0) {
    Event e;
    e.kind = Event::Kind::kFrame;
    e.retrace = retraces_;
    e.checksum = FrameChecksum(*machine_);
    Add(std::move(e));
  }
}

TimeOfDay RecordingHost::LocalTime() {
  Event e;
  e.kind = Event::Kind::kTime;
  e.time = inner_.LocalTime();
  // Passed as a copy, because e.time is still returned below.
  Add(e);
  return e.time;
}

void RecordingHost::GameOver(double promille, bool hard) {
  Event e;
  e.kind = Event::Kind::kGame;
  e.text = PromilleText(promille);
  Add(std::move(e));
  if (observer_) observer_->GameEnded(promille, hard);
  inner_.GameOver(promille, hard);
}

// The exit code is kept as its low byte, so 256 is stored as 0 and -1 as 255. The observer is told
// last, when all the session's totals are set.
void RecordingHost::Finish(int exitCode, const std::filesystem::path& folder) {
  if (machine_->vga().Mode() != 0x13) AddScreenCheck();  // the text the program ended with
  session_.calls = calls_;
  session_.retraces = retraces_;
  session_.exitCode = exitCode & 0xFF;
  session_.finalScores = ReadScores(folder);
  if (observer_) observer_->Finished(session_);
}

}  // namespace tipsnake::session
