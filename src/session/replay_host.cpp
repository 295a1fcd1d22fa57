#include "session/replay_host.h"

#include <algorithm>
#include <iterator>

#include "dos/dos_names.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "session/promille_text.h"
#include "session/session_folders.h"

namespace tipsnake::session {

ReplayHost::ReplayHost(Host& inner, const Session& session, std::filesystem::path dataFolder, bool paced)
    : inner_(inner), session_(session), dataFolder_(std::move(dataFolder)), paced_(paced) {}

void ReplayHost::Attach(Machine& machine) {
  machine_ = &machine;
  inner_.Attach(machine);
}

std::string ReplayHost::ScreenName() {
  if (mode_ != 0x13) return "the text screen";
  static constexpr const char* kNames[] = {"the result screen",  "the title",          "the playfield",
                                           "the hall of fame",   "the main menu",      "the work screen",
                                           "the exit screen",    "the info screen"};
  const auto window = machine_->DisplayWindow();
  const auto archive = ReadWholeFile(DosPathOf(dataFolder_, "zuvuri.gfx"), kMaxFileBytes);
  const auto logo = ReadWholeFile(DosPathOf(dataFolder_, "zlgr2_a1.dat"), kMaxFileBytes);
  std::string best = "a screen that shows none of the pictures";
  std::size_t bestMatches = 64000 / 4;  // a picture must cover a quarter of the screen to name it
  const auto compare = [&](std::string_view pixels, const std::string& name) {
    if (pixels.size() < 64000) return;
    std::size_t matches = 0;
    for (std::size_t i = 0; i < 64000; ++i) matches += static_cast<std::uint8_t>(pixels[i]) == window[i];
    if (matches > bestMatches) bestMatches = matches, best = name;
  };
  for (std::size_t n = 0; archive && n < std::size(kNames); ++n) {
    const std::size_t offset = n * 64768 + 768;
    if (archive->size() >= offset + 64000) {
      compare(std::string_view(*archive).substr(offset, 64000), std::string(kNames[n]) + " (picture " + std::to_string(n) + ")");
    }
  }
  if (logo) compare(*logo, "the intro logo");
  return best;
}

void ReplayHost::Diverge(const std::string& what) {
  throw ReplayDiverged("the replay differs from the recording at retrace " + std::to_string(retraces_) + " (call " +
                       std::to_string(calls_) + "), on " + ScreenName() + ": " + what);
}

template <typename F>
void ReplayHost::Step(F&& call, bool pace) {
  ++calls_;
  if (calls_ > session_.calls) Diverge("the program goes on after the recorded session ended");
  const Event* e = Next();
  if (e && e->call < calls_) {
    Diverge(e->kind == Event::Kind::kTime ? "the recorded program asked for the time here" : "the recorded program ended a game here");
  }
  if (e && e->call == calls_ && e->kind == Event::Kind::kStop) {
    ++next_;
    throw ProgramEnd{session_.exitCode};
  }
  if (e && e->call == calls_ && e->kind == Event::Kind::kError) {
    ++next_;
    RaiseRunTimeError(e->code, e->text);
  }
  // Keys typed at the real keyboard meanwhile are thrown away with the buffer's state.
  const KeyboardBuffer saved = machine_->keyboard();
  try {
    if (pace && paced_ && e && e->call == calls_ && e->at > inner_.Now()) inner_.WaitUntil(e->at);
    call();
  } catch (const ProgramEnd&) {
    interrupted_ = true;  // the window was closed: the replay stops here
    throw;
  }
  machine_->keyboard() = saved;
  for (e = Next(); e && e->call == calls_; e = Next()) {
    switch (e->kind) {
      case Event::Kind::kKey: machine_->keyboard().Push(e->key); break;
      case Event::Kind::kLine: typed_ = std::optional<std::string>(e->text); break;
      case Event::Kind::kInputEnded: typed_ = std::optional<std::string>(); break;
      case Event::Kind::kFrame: break;  // checked by RetraceBegan
      default: return;  // a time or a game end, asked for after this call
    }
    if (e->kind == Event::Kind::kFrame) return;
    ++next_;
  }
}

void ReplayHost::WaitUntil(Ticks deadline) { Step([&] { inner_.WaitUntil(deadline); }, false); }

void ReplayHost::WaitForKeystroke() {
  // The key comes at the end of the call; the real host's wait for keys is not used.
  Step([&] { inner_.PollInput(); }, true);
  if (!machine_->keyboard().Empty()) return;
  // The program waits on, calling again and again until a key is in the buffer (a window's wait
  // gives up every half second); in the recording those calls brought nothing until the next
  // event's call. The replay goes straight there, so a session that claims many more calls than
  // it holds events for ends at once instead of spinning through them.
  const Event* e = Next();
  if (!e) {
    calls_ = std::max(calls_, session_.calls);
  } else if (e->call > calls_ + 1) {
    calls_ = e->call - 1;
  }
}

void ReplayHost::PollInput() { Step([&] { inner_.PollInput(); }, false); }

std::optional<std::string> ReplayHost::ReadTypedLine() {
  typed_.reset();
  Step([] {}, true);
  if (!typed_) Diverge("the program reads a typed line where the recorded one did not");
  std::optional<std::string> line = std::move(*typed_);
  typed_.reset();
  CheckScreen();
  return line;
}

void ReplayHost::VideoModeSet(std::uint8_t mode) {
  const std::uint8_t left = mode_;
  mode_ = mode;
  Step([&] { inner_.VideoModeSet(mode); }, false);
  if (mode == 0x13) {
    mode_ = left;  // named as the screen it was
    CheckScreen();
    mode_ = mode;
  }
}

void ReplayHost::CheckScreen() {
  const Event* e = Next();
  const bool recorded = e && e->kind == Event::Kind::kScreen && e->call == calls_;
  if (restamp_ == &session_) {
    // The session takes the check the replay shows, made where it has none.
    if (!recorded) {
      Event check;
      check.kind = Event::Kind::kScreen;
      check.call = calls_;
      check.at = next_ > 0 ? restamp_->events[next_ - 1].at : 0;
      restamp_->events.insert(restamp_->events.begin() + static_cast<std::ptrdiff_t>(next_), check);
    }
    restamp_->events[next_].checksum = TextScreenChecksum(*machine_);
    ++next_;
    return;
  }
  // Sessions recorded before the text screen was checked have no such event: nothing to compare.
  if (!recorded) return;
  if (e->checksum != TextScreenChecksum(*machine_)) Diverge("the text screen is not the recorded one");
  ++next_;
}

void ReplayHost::RetraceBegan() {
  Step([&] { inner_.RetraceBegan(); }, false);
  if (++retraces_ % kFrameCheckEvery != 0) return;
  const Event* e = Next();
  if (!e || e->kind != Event::Kind::kFrame || e->call != calls_ || e->retrace != retraces_) {
    Diverge("the recording has no frame check here");
  }
  if (e->checksum != FrameChecksum(*machine_)) Diverge("the screen or the palette is not the recorded one");
  ++next_;
}

TimeOfDay ReplayHost::LocalTime() {
  const Event* e = Next();
  if (!e || e->kind != Event::Kind::kTime || e->call != calls_) Diverge("the program asks for the time where the recorded one did not");
  ++next_;
  return e->time;
}

void ReplayHost::GameOver(double promille, bool hard) {
  const Event* e = Next();
  if (!e || e->kind != Event::Kind::kGame || e->call != calls_) Diverge("a game ends where it did not in the recording");
  if (const std::string text = PromilleText(promille); e->text != text) {
    Diverge("a game ends with " + text + " promille, recorded: " + e->text);
  }
  games_.push_back(e->text);
  ++next_;
  inner_.GameOver(promille, hard);
}

void ReplayHost::Finish(int exitCode, const std::filesystem::path& folder) {
  if (interrupted_) return;
  if (machine_->vga().Mode() != 0x13) CheckScreen();
  if (const Event* e = Next()) {
    Diverge("the program ended (exit code " + std::to_string(exitCode) + ") before the recorded call " +
            std::to_string(e->call));
  }
  if ((exitCode & 0xFF) != session_.exitCode) {
    Diverge("the program ended with exit code " + std::to_string(exitCode) + ", recorded: " + std::to_string(session_.exitCode));
  }
  if (calls_ != session_.calls || retraces_ != session_.retraces) {
    Diverge("the program ended after " + std::to_string(calls_) + " calls, recorded: " + std::to_string(session_.calls));
  }
  if (ReadScores(folder) != session_.finalScores) Diverge("the high-score file at the end is not the recorded one");
}

}  // namespace tipsnake::session
