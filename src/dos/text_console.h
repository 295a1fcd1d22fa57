#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tipsnake {

// Receives what happens on the text console, so a backend can show it (the terminal) or ignore it.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  // Printable bytes written at (column, row), all on that row, in the given attribute
  // (foreground in the low four bits, background in bits 4..6).
  virtual void Text(int column, int row, std::string_view bytes, std::uint8_t attribute) = 0;
  // The cursor went to column 1 of the next row; `scrolled` when the screen moved up a row for it.
  virtual void NewRow(bool scrolled) = 0;
  // The cursor was placed elsewhere without writing (carriage return, backspace, MoveTextCursor).
  virtual void CursorMoved(int column, int row) = 0;
  // The screen was filled with blanks in the attribute and the cursor went to (1, 1).
  virtual void Cleared(std::uint8_t attribute) = 0;
  // A typed line was echoed (its text, then a new row). Where the terminal itself echoes what the
  // user types, the backend need not show it again.
  virtual void TypedLineEchoed(int column, int row, std::string_view text, std::uint8_t attribute) = 0;
};

struct ConsoleCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
};

// The 80 by 25 colour text console. Writing past column 80 wraps to the next row, and a new row
// below row 25 scrolls the screen up. CR, LF, BEL and BS act as on a PC console; other bytes
// are shown as characters.
class TextConsole {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  // The colours the console has when the program starts: light grey on black.
  static constexpr std::uint8_t kStartAttribute = 0x07;

  void SetSink(ConsoleSink* sink) { sink_ = sink; }

  void SetTextColor(int colour);       // 0..15, plus 128 for blinking
  void SetTextBackground(int colour);  // 0..7
  std::uint8_t Attribute() const { return attribute_; }
  void ClearScreen();
  void MoveCursor(int column, int row);
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  void EchoTypedLine(std::string_view text);

  const ConsoleCell& Cell(int column, int row) const { return cells_[(row - 1) * kColumns + (column - 1)]; }
  // The characters of one row (1-based) with trailing blanks removed.
  std::string RowText(int row) const;
  // The whole screen as text, one line per row, trailing blanks and empty bottom rows removed.
  std::string ScreenText() const;

 private:
  void PutCharacter(std::uint8_t c, std::string& run, int& runColumn);
  void FlushRun(std::string& run, int runColumn);
  void NextRow();

  std::array<ConsoleCell, kColumns * kRows> cells_{};
  int column_ = 1, row_ = 1;
  std::uint8_t attribute_ = kStartAttribute;
  ConsoleSink* sink_ = nullptr;
};

}  // namespace tipsnake
