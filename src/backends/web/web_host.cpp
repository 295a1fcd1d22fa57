#include "backends/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "backends/png/indexed_png.h"
#include "backends/terminal/cp437.h"
#include "backends/web/web_page.h"
#include "dos/machine.h"
#include "dos/typed_line.h"
#include "session/session_file.h"

namespace tipsnake {


void WebAudio::StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) {
  web_audio_start(samples.data(), static_cast<int>(samples.size()), static_cast<int>(rate));
}
void WebAudio::StopTransfer() { web_audio_stop(); }
void WebAudio::SetSpeaker(bool on) { web_audio_speaker(on ? 1 : 0); }

WebHost::WebHost() : startMs_(emscripten_get_now()) {}

Ticks WebHost::Now() {
  const double ms = std::max(0.0, emscripten_get_now() - startMs_);
  return static_cast<Ticks>(ms * static_cast<double>(kTicksPerMillisecond));
}

TimeOfDay WebHost::LocalTime() {
  const int packed = web_time_of_day();
  return TimeOfDay{packed >> 24 & 0xFF, packed >> 16 & 0xFF, packed >> 8 & 0xFF, packed & 0xFF};
}

// ---- waiting ----

void WebHost::GiveTurn(Ticks until, bool wakeOnKey) {
  const Ticks now = Now();
  // Whole milliseconds rounded up: the browser's timers never fire early, so one turn is enough.
  const double ms = until > now ? static_cast<double>((until - now + kTicksPerMillisecond - 1) / kTicksPerMillisecond) : 0.0;
  web_wait(ms, wakeOnKey ? 1 : 0);
  lastTurnAt_ = Now();
  TakeKeys();
  PublishScreenIfChanged();
  KeepScoresIfDue();
}

void WebHost::WaitUntil(Ticks deadline) {
  TakeKeys();
  // The monitor shows a changed picture at the first retrace of the wait.
  const Ticks firstRetrace = NextRetraceStart(Now());
  bool showPending = FrameChanged();
  for (;;) {
    const Ticks now = Now();
    if (showPending && now >= firstRetrace) {
      ShowFrame();
      showPending = false;
    }
    if (textShown_ && !showPending) ShowFrameIfChanged();  // the cursor blinks on
    if (now >= deadline) break;
    Ticks wake = deadline;
    if (showPending) wake = std::min(wake, firstRetrace);
    if (textShown_) wake = std::min(wake, NextBlinkAt());
    GiveTurn(wake, false);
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
  if (Now() >= lastTurnAt_ + kLongestBusyStretch) {
    ShowFrameIfChanged();
    GiveTurn(Now(), false);
  }
}

std::optional<std::string> WebHost::ReadTypedLine() {
  std::string line;
  for (;;) {
    TakeKeys();
    KeyboardBuffer& keyboard = machine_->keyboard();
    while (!keyboard.Empty()) {
      if (TypeIntoLine(line, keyboard.Pop())) {
        typing_.reset();
        return line;
      }
    }
    // What is typed shows at the cursor as DOS echoes it; the console itself gets the line when
    // it is ended.
    typing_ = machine_->console();
    typing_->SetSink(nullptr);
    typing_->Write(line);
    ShowFrameIfChanged();
    PublishScreenIfChanged();
    GiveTurn(KeyWaitEnd(), true);
  }
}

void WebHost::TakeKeys() {
  char code[32], key[32];
  double atMs = 0;
  KeyboardBuffer& buffer = machine_->keyboard();
  for (int event; (event = web_next_key(code, sizeof code, key, sizeof key, &atMs)) >= 0;) {
    // The event's own time, on the clock of Now(), so the repeats come when the held key's do.
    const Ticks at = static_cast<Ticks>(std::max(0.0, atMs - startMs_) * static_cast<double>(kTicksPerMillisecond));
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
  Ticks wake = Now() + kLongestKeyWait;
  if (textShown_) wake = std::min(wake, NextBlinkAt());
  if (auto repeat = keyboard_.NextRepeatAt()) wake = std::min(wake, std::max(*repeat, Now()));
  return wake;
}

// ---- the screen ----

void WebHost::VideoModeSet(std::uint8_t mode) {
  textShown_ = mode != 0x13;
  shownValid_ = false;
  damage_.Forget();
  textScreen_.Forget();
  ShowFrame();
  PublishScreenIfChanged();
}

void WebHost::RetraceBegan() {
  TakeKeys();
  ShowFrameIfChanged();
}

const TextConsole& WebHost::ShownConsole() const { return typing_ ? *typing_ : machine_->console(); }

Ticks WebHost::NextBlinkAt() { return TextScreenPicture::NextBlinkChange(Now() / kTicksPerFrame) * kTicksPerFrame; }

bool WebHost::FrameChanged() {
  if (!shownValid_ || machine_->vga().DacGeneration() != shownDacGeneration_) return true;
  if (textShown_) {
    const TextConsole& console = ShownConsole();
    return textScreen_.Update(console, TextCursor{console.CursorColumn(), console.CursorRow(), true},
                              Now() / kTicksPerFrame) > 0;
  }
  return std::memcmp(machine_->DisplayWindow().data(), shown_.data(), shown_.size()) != 0;
}

void WebHost::ShowFrame() {
  shownDacGeneration_ = machine_->vga().DacGeneration();
  shownValid_ = true;
  const std::uint8_t* pixels = nullptr;
  int width = 320, height = 200;
  if (textShown_) {
    const TextConsole& console = ShownConsole();
    textScreen_.Update(console, TextCursor{console.CursorColumn(), console.CursorRow(), true}, Now() / kTicksPerFrame);
    pixels = textScreen_.Pixels();
    width = TextScreenPicture::kWidth;
    height = TextScreenPicture::kHeight;
  } else {
    std::memcpy(shown_.data(), machine_->DisplayWindow().data(), shown_.size());
    pixels = shown_.data();
  }
  // The DAC's colours at 8 bits, as the snapshots of the test machine have them, worked out again
  // only when the DAC changed.
  if (!coloursKnown_ || coloursDacGeneration_ != shownDacGeneration_) {
    const auto& dac = machine_->vga().Dac();
    for (std::size_t i = 0; i < 256; ++i) {
      colours_[i] = DacToEightBit(dac[i].red) | DacToEightBit(dac[i].green) << 8 | DacToEightBit(dac[i].blue) << 16 |
                    0xFF000000u;
    }
    coloursKnown_ = true;
    coloursDacGeneration_ = shownDacGeneration_;
  }
  const PictureArea area = damage_.Update(pixels, width, height, colours_);
  if (area.Empty()) return;  // it looks as the canvas shows it already
  // Only the changed area is converted; the rest of the canvas's copy is still right.
  const auto pitch = static_cast<std::size_t>(width);
  rgba_.resize(pitch * static_cast<std::size_t>(height));
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * pitch;
    for (int x = area.x; x < area.x + area.width; ++x) rgba_[row + x] = colours_[pixels[row + x]];
  }
  web_present(rgba_.data(), width, height, area.x, area.y, area.width, area.height,
              static_cast<double>(Now()) / static_cast<double>(kTicksPerFrame));
}

void WebHost::ShowFrameIfChanged() {
  if (FrameChanged()) ShowFrame();
}

void WebHost::PublishScreenIfChanged() {
  const std::uint8_t mode = machine_->vga().Mode();
  std::string typed;
  if (typing_) typed = typing_->RowText(typing_->CursorRow());
  if (consoleWatch_.writes == publishedWrites_ && mode == publishedMode_ && typed == publishedTyping_) return;
  publishedWrites_ = consoleWatch_.writes;
  publishedMode_ = mode;
  publishedTyping_ = typed;
  // Row by row: the console's line ends are no characters of the screen.
  std::string text;
  std::istringstream rows(ShownConsole().ScreenText());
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
  typing_.reset();
  if (machine_) {
    ShowFrameIfChanged();
    publishedWrites_ = ~std::uint64_t{0};
    PublishScreenIfChanged();
  }
  web_keep_file(std::string(session::kScoreFile).c_str());
  web_program_ended(exitCode);
}

}  // namespace tipsnake
