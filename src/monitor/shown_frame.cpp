/*
 * Keeps the picture last shown and tells whether the machine's screen now differs from it. Take
 * records the state that later Changed calls compare with, and Shown returns the kept picture
 * without reading the machine.
 */
#include "monitor/shown_frame.h"

#include <algorithm>
#include <cstring>

namespace tipsnake {

bool ShownFrame::DrawTextScreen(Machine& machine, Ticks now) {
  const TextConsole& console = Console(machine);
  const TextCursor cursor{console.CursorColumn(), console.CursorRow(), true};
  return textScreen_.Update(console, cursor, now / kTicksPerFrame) > 0;
}

bool ShownFrame::Changed(Machine& machine, Ticks now) {
  // The text screen comes first in the condition so that short-circuiting can't skip its update.
  if (textShown_) return DrawTextScreen(machine, now) || !valid_ || machine.vga().DacGeneration() != shownDacGeneration_;
  if (!valid_ || machine.vga().DacGeneration() != shownDacGeneration_) return true;
  return std::memcmp(machine.DisplayWindow().data(), shown_.data(), shown_.size()) != 0;
}

ShownFrame::Picture ShownFrame::Take(Machine& machine, Ticks now) {
  shownDacGeneration_ = machine.vga().DacGeneration();
  valid_ = true;
  if (textShown_) {
    DrawTextScreen(machine, now);
  } else {
    std::memcpy(shown_.data(), machine.DisplayWindow().data(), shown_.size());
  }
  return Shown();
}

ShownFrame::Picture ShownFrame::Shown() const {
  if (textShown_) return Picture{textScreen_.Pixels(), kTextModePicture};
  return Picture{shown_.data(), kGraphicsPicture};
}

void ShownFrame::ShowTyping(const TextConsole& console, std::string_view line) {
  typing_ = console;
  // Cleared before the write, so the typed line is not passed on to the console's sink.
  typing_->SetSink(nullptr);
  typing_->Write(line);
}

Ticks ShownFrame::NextBlinkAt(Ticks now) {
  // Blinks are reckoned in whole frames, so the result falls on a frame boundary.
  return TextScreenPicture::NextBlinkChange(now / kTicksPerFrame) * kTicksPerFrame;
}

Ticks ShownFrame::WakeForBlink(Ticks wake, Ticks now) const {
  return textShown_ ? std::min(wake, NextBlinkAt(now)) : wake;
}

}  // namespace tipsnake
