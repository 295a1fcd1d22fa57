#include "backends/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "backends/terminal/cp437.h"
#include "backends/web/web_page.h"
#include "backends/web/web_watch.h"
#include "dos/machine.h"
#include "monitor/frame_pixels.h"
#include "monitor/typed_line_on_screen.h"
#include "session/session_file.h"

namespace tipsnake {

void WebAudio::StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) {
  web_audio_start(samples.data(), static_cast<int>(samples.size()), static_cast<int>(rate));
}
void WebAudio::StopTransfer() { web_audio_stop(); }
void WebAudio::SetSpeaker(bool on) { web_audio_speaker(on ? 1 : 0); }

WebHost::WebHost() : startMs_(emscripten_get_now()) {}

double WebHost::RealMs() const { return std::max(0.0, emscripten_get_now() - startMs_); }

Ticks WebHost::Now() {
  const double ms = std::max(0.0, pace_.ProgramMs(RealMs()));
  return static_cast<Ticks>(ms * static_cast<double>(kTicksPerMillisecond));
}

void WebHost::TakePace() {
  double rate = 1;
  const bool paused = web_replay_pace(&rate) != 0;
  if (rate != pace_.Rate() || paused != pace_.Paused()) pace_.Set(rate, paused, RealMs());
}

TimeOfDay WebHost::LocalTime() {
  const int packed = web_time_of_day();
  return TimeOfDay{packed >> 24 & 0xFF, packed >> 16 & 0xFF, packed >> 8 & 0xFF, packed & 0xFF};
}

// ---- waiting ----

void WebHost::GiveTurn(Ticks until, bool wakeOnKey) {
  const Ticks now = Now();
  // Whole milliseconds rounded up: the browser's timers never fire early, so one turn is enough.
  double ms = until > now ? static_cast<double>((until - now + kTicksPerMillisecond - 1) / kTicksPerMillisecond) : 0.0;
  // A replay shown at another pace waits that much shorter or longer; paused, until told more.
  if (until > now && (pace_.Paused() || pace_.Rate() != 1)) {
    const double program = static_cast<double>(until) / static_cast<double>(kTicksPerMillisecond);
    const auto left = pace_.RealMsUntil(program, RealMs());
    ms = std::ceil(left.value_or(kPausedTurnMs));
    if (left && *left == 0) {
      // Close enough to the scaled clock: the wait ends at once, and the browser gets its turn
      // only as often as a busy program gives it.
      pace_.Reach(program);
      if (RealMs() < lastTurnRealMs_ + kLongestBusyStretchMs) return;
    }
  }
  web_wait(ms, wakeOnKey ? 1 : 0);
  lastTurnRealMs_ = RealMs();
  TakePace();
  TakeKeys();
  PublishScreenIfChanged();
  KeepScoresIfDue();
}

void WebHost::WaitUntil(Ticks deadline) {
  TakeKeys();
  // The monitor shows a changed picture at the first retrace of the wait.
  const Ticks firstRetrace = NextRetraceStart(Now());
  bool showPending = frame_.Changed(*machine_, Now());
  for (;;) {
    const Ticks now = Now();
    if (showPending && now >= firstRetrace) {
      ShowFrame();
      showPending = false;
    }
    if (frame_.TextShown() && !showPending) ShowFrameIfChanged();  // the cursor blinks on
    if (now >= deadline) break;
    Ticks wake = deadline;
    if (showPending) wake = std::min(wake, firstRetrace);
    GiveTurn(frame_.WakeForBlink(wake, Now()), false);
  }
}

void WebHost::WaitForKeystroke() {
  TakeKeys();
  if (!machine_->keyboard().Empty()) return;
  ShowFrameIfChanged();
  PublishScreenIfChanged();
  GiveTurn(KeyWaitEnd(), true);
}

void WebHost::PollInput() {
  TakeKeys();
  // A program that only looks at the keys would keep the browser from its events and timers.
  // By the page's clock, so a paused replay's polling still gives the browser its turns.
  if (RealMs() >= lastTurnRealMs_ + kLongestBusyStretchMs) {
    ShowFrameIfChanged();
    GiveTurn(Now(), false);
  }
}

std::optional<std::string> WebHost::ReadTypedLine() {
  if (firstTypedLine_) {
    std::string line = std::move(*firstTypedLine_);
    firstTypedLine_.reset();
    return line;
  }
  return ReadLineOnScreen(*machine_, frame_, [this] { TakeKeys(); }, [this] {
    ShowFrameIfChanged();
    PublishScreenIfChanged();
    GiveTurn(KeyWaitEnd(), true);
  });
}

void WebHost::TakeKeys() {
  char code[32], key[32];
  double atMs = 0;
  KeyboardBuffer& buffer = machine_->keyboard();
  for (int event; (event = web_next_key(code, sizeof code, key, sizeof key, &atMs)) >= 0;) {
    // The event's own time, on the clock of Now(), so the repeats come when the held key's do.
    const double programMs = pace_.ProgramMs(std::max(0.0, atMs - startMs_));
    const Ticks at = static_cast<Ticks>(std::max(0.0, programMs) * static_cast<double>(kTicksPerMillisecond));
    if (event & kWebKeysLost) {
      keyboard_.FocusLost();
    } else if (event & kWebKeyReleased) {
      keyboard_.Released(code, at, buffer);
    } else {
      keyboard_.Pressed(code, key, static_cast<unsigned>(event) & kWebModifierBits, at, buffer);
    }
  }
  keyboard_.TypeRepeatsDue(Now(), buffer);
}

Ticks WebHost::KeyWaitEnd() {
  Ticks wake = frame_.WakeForBlink(Now() + kLongestKeyWait, Now());
  if (auto repeat = keyboard_.NextRepeatAt()) wake = std::min(wake, std::max(*repeat, Now()));
  return wake;
}

// ---- the screen ----

void WebHost::VideoModeSet(std::uint8_t mode) {
  frame_.ShowText(mode != 0x13);
  frame_.ForgetAll();
  damage_.Forget();
  ShowFrame();
  PublishScreenIfChanged();
}

void WebHost::RetraceBegan() {
  TakeKeys();
  ShowFrameIfChanged();
}

void WebHost::ShowFrame() {
  const ShownFrame::Picture picture = frame_.Take(*machine_, Now());
  // The DAC's colours at 8 bits, as the snapshots of the test machine have them, worked out again
  // only when the DAC changed.
  const std::uint64_t dacGeneration = machine_->vga().DacGeneration();
  if (!coloursKnown_ || coloursDacGeneration_ != dacGeneration) {
    colours_ = PaletteOfDac(machine_->vga().Dac(), kRgbaOrder);
    coloursKnown_ = true;
    coloursDacGeneration_ = dacGeneration;
  }
  // The canvas takes one area: the smallest that holds every changed one.
  const ScreenRect area = BoundsOf(damage_.Update(picture.pixels, picture.size, colours_));
  if (area.Empty()) return;  // it looks as the canvas shows it already
  // Only the changed area is converted; the rest of the canvas's copy is still right.
  const int width = picture.size.width, height = picture.size.height;
  const auto pitch = static_cast<std::size_t>(width);
  rgba_.resize(pitch * static_cast<std::size_t>(height));
  DrawPreScaledRect(picture.pixels, picture.size, colours_, PreScale{1, 1}, area,
                    rgba_.data() + static_cast<std::size_t>(area.y) * pitch + static_cast<std::size_t>(area.x), pitch);
  web_present(rgba_.data(), width, height, area.x, area.y, area.width, area.height,
              static_cast<double>(Now()) / static_cast<double>(kTicksPerFrame));
}

void WebHost::ShowFrameIfChanged() {
  if (frame_.Changed(*machine_, Now())) ShowFrame();
}

void WebHost::PublishScreenIfChanged() {
  const std::uint8_t mode = machine_->vga().Mode();
  std::string typed;
  if (const auto& typing = frame_.Typing()) typed = typing->RowText(typing->CursorRow());
  if (consoleWrites_.Changes() == publishedWrites_ && mode == publishedMode_ && typed == publishedTyping_) return;
  publishedWrites_ = consoleWrites_.Changes();
  publishedMode_ = mode;
  publishedTyping_ = typed;
  // Row by row: the console's line ends are no characters of the screen.
  std::string text;
  std::istringstream rows(frame_.Console(*machine_).ScreenText());
  for (std::string row; std::getline(rows, row);) text += Cp437ToUtf8(row) + "\n";
  web_publish_screen(text.c_str(), mode);
}

// ---- the end and the high scores ----

void WebHost::KeepScoresIfDue() {
  const Ticks now = Now();
  if (now < scoresLookedAt_ + kScoreLookGap) return;
  scoresLookedAt_ = now;
  web_keep_file(std::string(session::kScoreFile).c_str());
}

void WebHost::Finish(int exitCode) {
  frame_.StopTyping();
  if (machine_) {
    ShowFrameIfChanged();
    publishedWrites_ = ~std::uint64_t{0};
    PublishScreenIfChanged();
  }
  web_keep_file(std::string(session::kScoreFile).c_str());
  web_program_ended(exitCode);
}

}  // namespace tipsnake
