#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text_console.h"

namespace tipsnake {

// The SGR escape sequence that shows a console attribute on an ANSI terminal. The start colour
// (light grey on black) is the terminal's own default colours, so the program's first lines
// look like the rest of the user's terminal; every other attribute is given explicitly.
std::string SgrForAttribute(std::uint8_t attribute);

// Shows the 80 by 25 console on a terminal by turning what happens on the console into bytes
// for the terminal. Until the console is first cleared, output flows like a teletype from where
// the terminal's cursor was (the banner and the port dialogue stay in the user's scrollback);
// from the first clear on, the console owns rows 1..25 of the terminal and every cell is placed
// at its absolute position, whatever the terminal's size. A wrap of the console after column 80
// becomes a real line break, so an 80-character line takes two rows as on the PC.
// Without ANSI (output into a file or a pipe) it writes plain text, no escape codes.
class TerminalRenderer : public ConsoleSink {
 public:
  struct Options {
    bool ansi = true;
    // Whether typed lines must be shown again: not when the terminal already echoed them.
    bool echoTypedLines = false;
    int columns = 80;  // the terminal's width
  };
  explicit TerminalRenderer(Options options) : options_(options) {}

  void Text(int column, int row, std::string_view bytes, std::uint8_t attribute) override;
  void NewRow(bool scrolled) override;
  void CursorMoved(int column, int row) override;
  void Cleared(std::uint8_t attribute) override;
  void TypedLineEchoed(int column, int row, std::string_view text, std::uint8_t attribute) override;

  // Puts the terminal's cursor where the console's is (before the program waits for input).
  void SyncCursor();
  // The bytes produced since the last call.
  std::string TakeOutput() { return std::exchange(output_, {}); }
  bool HasOutput() const { return !output_.empty(); }

  // The bytes that give the terminal back to the shell: default colours, the whole screen
  // scrolling again, and the cursor on a fresh line below what the program showed.
  std::string RestoreSequence() const;
  bool OwnsScreen() const { return ownsScreen_; }
  bool AtLineStart() const { return terminalColumn_ == 1; }
  void SetColumns(int columns) { options_.columns = columns; }

 private:
  static constexpr int kUnknown = -1;
  void MoveTerminalCursorTo(int column, int row);
  void MoveWithinFlow(int column, int row);
  void SetAttribute(std::uint8_t attribute);
  void WriteGlyphs(std::string_view bytes);

  Options options_;
  std::string output_;
  bool ownsScreen_ = false;
  // Where the console's cursor is, and where the terminal's is (in console rows and columns).
  int column_ = 1, row_ = 1;
  int terminalColumn_ = 1, terminalRow_ = 1;
  int shownAttribute_ = 0x07;    // the colours the terminal is set to
  std::uint8_t lastAttribute_ = 0x07;  // the colours of the console's last output
};

}  // namespace tipsnake
