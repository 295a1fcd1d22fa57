#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "dos/text_console.h"

namespace tipsnake {

// Where the text mode's hardware cursor stands (1-based, as the console counts) and whether it is
// drawn at all.
struct TextCursor {
  int column = 1, row = 1;
  bool shown = true;
  bool operator==(const TextCursor&) const = default;
};

// The 80 by 25 text mode as the VGA draws it: 720 by 400 pixels, each character a 9 by 16 cell of
// palette indexes (the DAC entries the attribute controller gives its two colours), so the DAC,
// and a fade of it, colours the picture as it does the graphics. The cursor is an underline on
// the cell's scan lines 13 and 14 that blinks every 8 frames; characters whose attribute has bit
// 7 blink every 16 frames (the VGA's blink is on in mode 3, so their background has 8 colours).
class TextScreenPicture {
 public:
  static constexpr int kCellWidth = 9, kCellHeight = 16;
  static constexpr int kWidth = TextConsole::kColumns * kCellWidth;  // 720
  static constexpr int kHeight = TextConsole::kRows * kCellHeight;   // 400
  static constexpr std::uint64_t kCursorBlinkFrames = 8, kCharacterBlinkFrames = 16;
  static constexpr int kCursorFirstLine = 13, kCursorLastLine = 14;

  // Draws the screen as it looks in display frame `frame` (blinking goes by the frame count):
  // only the cells that look different from the last call. Gives how many cells were drawn.
  int Update(const TextConsole& console, TextCursor cursor, std::uint64_t frame);
  // The picture: kWidth * kHeight palette indexes, row after row.
  const std::uint8_t* Pixels() const { return pixels_.data(); }
  // Nothing is known to be drawn: the next Update draws every cell.
  void Forget() { valid_ = false; }

  // The first frame after `frame` in which blinking alone changes what the screen shows.
  static std::uint64_t NextBlinkChange(std::uint64_t frame);

 private:
  struct Look {
    std::uint8_t character = 0, attribute = 0;
    bool foreground = true;  // the glyph is drawn (not blinked away)
    bool cursor = false;     // the cursor's underline is drawn over it
    bool operator==(const Look&) const = default;
  };
  void DrawCell(int column, int row, const Look& look);

  std::array<Look, TextConsole::kColumns * TextConsole::kRows> shown_{};
  bool valid_ = false;
  std::vector<std::uint8_t> pixels_ = std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * kHeight);
};

}  // namespace tipsnake
