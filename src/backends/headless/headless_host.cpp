/*
 * Runs the program against a virtual clock and a script instead of a real screen, keyboard and
 * sound card. The waiting calls move the clock forward, and every scripted step that falls due on
 * the way runs in order through RunStepsUpTo. Keys go into the attached machine's keyboard buffer,
 * typed lines into a queue, and snapshots and console dumps into files. Sound has no timer of its
 * own: what was heard is worked out from the clock whenever the audio is touched. Attach must come
 * first, since the steps and the screen code use the machine unchecked. A run can end by an
 * exception thrown out of a wait.
 */
#include "backends/headless/headless_host.h"

#include <algorithm>
#include <fstream>

#include "backends/png/indexed_png.h"
#include "dos/machine.h"
#include "monitor/dac_colours.h"
#include "monitor/text_screen_picture.h"

namespace tipsnake {

void HeadlessAudio::CatchUp() {
  if (!playing_) return;
  PlayedTransfer& t = transfers_.back();
  const Ticks elapsed = clock_() - t.startedAt;
  // Counted from the transfer's start, not from the last call, so rounding never adds up: at a
  // rate of 10000, half a second gives 5000 samples however often this ran.
  const std::size_t due = static_cast<std::size_t>(
      std::min<Ticks>(t.samples.size(), elapsed * t.rate / kTicksPerSecond));
  for (std::size_t i = t.heard.size(); i < due; ++i) t.heard.push_back(speakerOn_ ? t.samples[i] : kSilence);
  playing_ = !t.Finished();
}

void HeadlessAudio::StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) {
  StopTransfer();
  if (samples.empty()) return;
  // At 128 kept transfers the oldest 64 go at once, so the list then swings between 65 and 128.
  if (transfers_.size() == 2 * kKeptTransfers) {
    transfers_.erase(transfers_.begin(), transfers_.begin() + static_cast<std::ptrdiff_t>(kKeptTransfers));
  }
  transfers_.push_back(PlayedTransfer{clock_(), rate, std::move(samples), {}, false});
  ++started_;
  playing_ = true;
}

void HeadlessAudio::StopTransfer() {
  // Played on first, so a transfer that has already reached its end by now is not marked as cut
  // off.
  CatchUp();
  if (playing_) transfers_.back().cutOff = true;
  playing_ = false;
}

void HeadlessAudio::SetSpeaker(bool on) {
  // The samples due so far must be heard with the old setting before it changes.
  CatchUp();
  speakerOn_ = on;
}

const std::vector<PlayedTransfer>& HeadlessAudio::Transfers() {
  CatchUp();
  return transfers_;
}

HeadlessHost::HeadlessHost(HeadlessScript script, TimeOfDay timeOfDay)
    : script_(std::move(script)), timeOfDay_(timeOfDay) {}

void HeadlessHost::Attach(Machine& machine) { machine_ = &machine; }

void HeadlessHost::RunStepsUpTo(Ticks t) {
  while (next_ < script_.events.size() && script_.events[next_].at <= t) {
    // The step counts as done before it runs, so one that throws is not run again.
    const ScriptEvent& e = script_.events[next_++];
    const Ticks saved = now_;
    // A snapshot sees the clock at its own step's time; an overdue step does not turn it back.
    now_ = std::max(now_, e.at);
    switch (e.kind) {
      case ScriptEvent::Kind::kKey: machine_->keyboard().Push(e.key); break;
      case ScriptEvent::Kind::kTypedLine: typedLines_.push_back(e.text); break;
      case ScriptEvent::Kind::kEndOfInput: inputEnded_ = true; break;
      case ScriptEvent::Kind::kSnapshot: WriteSnapshot(e.text); break;
      case ScriptEvent::Kind::kConsoleDump: WriteConsoleDump(e.text); break;
      case ScriptEvent::Kind::kEnd: throw ScriptEnded{"the end of the script", e.at};
    }
    now_ = std::max(saved, now_);
  }
}

void HeadlessHost::WaitUntil(Ticks deadline) {
  if (idleLimit && next_ == script_.events.size()) {
    const Ticks lastStep = script_.events.empty() ? 0 : script_.events.back().at;
    // With the last step at 1000 and a limit of 500, a wait until 1500 still runs and one until
    // 1501 ends the run.
    if (deadline > lastStep + *idleLimit) throw ScriptEnded{"a key", now_};
  }
  if (deadline <= now_) {
    RunStepsUpTo(now_);
    return;
  }
  // Added before the steps run, because they move now_ themselves.
  ticksWaited_ += deadline - now_;
  RunStepsUpTo(deadline);
  now_ = deadline;
}

void HeadlessHost::WaitForKeystroke() {
  RunStepsUpTo(now_);
  if (!machine_->keyboard().Empty()) return;
  // Jump to the next keystroke of the script, running the steps on the way.
  for (std::size_t i = next_; i < script_.events.size(); ++i) {
    const ScriptEvent& e = script_.events[i];
    if (e.kind == ScriptEvent::Kind::kKey || e.kind == ScriptEvent::Kind::kEnd) {
      WaitUntil(e.at);
      return;
    }
  }
  throw ScriptEnded{"a key", now_};
}

void HeadlessHost::PollInput() { RunStepsUpTo(now_); }

std::optional<std::string> HeadlessHost::ReadTypedLine() {
  RunStepsUpTo(now_);
  while (typedLines_.empty()) {
    // Lines typed before the end of input are still handed out first.
    if (inputEnded_) return std::nullopt;
    std::size_t i = next_;
    while (i < script_.events.size() && script_.events[i].kind != ScriptEvent::Kind::kTypedLine &&
           script_.events[i].kind != ScriptEvent::Kind::kEndOfInput && script_.events[i].kind != ScriptEvent::Kind::kEnd) {
      ++i;
    }
    if (i == script_.events.size()) throw ScriptEnded{"a typed line", now_};
    // Runs the step found, and any keys or snapshots before it; an end step throws from here.
    WaitUntil(script_.events[i].at);
  }
  std::string line = typedLines_.front();
  typedLines_.erase(typedLines_.begin());
  return line;
}

void HeadlessHost::VideoModeSet(std::uint8_t mode) {
  modesSet_.push_back(mode);
  if (mode == 0x13) consoleBeforeGraphics_ = machine_->console();
}

void HeadlessHost::RetraceBegan() {
  ++retraces_;
  if (onRetrace) onRetrace(now_);
}

IndexedImage HeadlessHost::ScreenAsShown() const {
  IndexedImage image;
  if (machine_->vga().Mode() == 0x13) {
    image.width = 320;
    image.height = 200;
    auto window = machine_->DisplayWindow();
    image.pixels.assign(window.begin(), window.begin() + 64000);
  } else {
    // The text mode as the window shows it, blinking as of the current frame.
    TextScreenPicture picture;
    const TextConsole& console = machine_->console();
    picture.Update(console, TextCursor{console.CursorColumn(), console.CursorRow(), true}, now_ / kTicksPerFrame);
    image.width = TextScreenPicture::kWidth;
    image.height = TextScreenPicture::kHeight;
    image.pixels.assign(picture.Pixels(), picture.Pixels() + image.width * image.height);
  }
  for (const DacEntry& e : machine_->vga().Dac()) {
    image.palette.push_back({DacToEightBit(e.red), DacToEightBit(e.green), DacToEightBit(e.blue)});
  }
  return image;
}

std::filesystem::path HeadlessHost::OutputPath(const std::string& file) {
  // An absolute name replaces the output folder, as the path operator does.
  const std::filesystem::path path = outputFolder / file;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) throw OutputFailed{"cannot make the folder " + path.parent_path().string() + ": " + ec.message()};
  return path;
}

void HeadlessHost::WriteSnapshot(const std::string& file) {
  const std::filesystem::path path = OutputPath(file);
  std::string error;
  if (!WriteIndexedPng(path, ScreenAsShown(), &error)) throw OutputFailed{error};
  written.push_back(path);
}

void HeadlessHost::WriteConsoleDump(const std::string& file) {
  const std::filesystem::path path = OutputPath(file);
  std::ofstream out(path, std::ios::binary);
  for (int row = 1; row <= TextConsole::kRows; ++row) out << machine_->console().RowText(row) << '\n';
  // Flushed before the check, so a failed write of buffered text is noticed as well as a failed
  // open.
  out.flush();
  if (!out) throw OutputFailed{"cannot write " + path.string()};
  written.push_back(path);
}

}  // namespace tipsnake
