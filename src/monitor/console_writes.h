#pragma once
#include <cstdint>
#include <string_view>

#include "dos/text_console.h"

namespace tipsnake {

// Counts what the program writes on the console, for a host that draws the console itself: its
// copy of the screen is out of date when the count moved, and text was written that no key has
// answered yet when it moved since the last key.
class ConsoleWrites : public ConsoleSink {
 public:
  void Text(int, int, std::string_view, std::uint8_t) override { ++written_; }
  void NewRow(bool) override { ++written_; }
  void CursorMoved(int, int) override { ++cursorMoves_; }
  void Cleared(std::uint8_t) override { ++written_; }
  void TypedLineEchoed(int, int, std::string_view, std::uint8_t) override { ++written_; }

  // The writes that changed the screen's characters.
  std::uint64_t Written() const { return written_; }
  // Every change, the cursor's moves too.
  std::uint64_t Changes() const { return written_ + cursorMoves_; }

 private:
  std::uint64_t written_ = 0, cursorMoves_ = 0;
};

}  // namespace tipsnake
