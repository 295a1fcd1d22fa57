#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/text_console.h"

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
// While the console owns the screen on a terminal smaller than 80 by 25, the console cannot be
// shown whole: the terminal shows a short centred notice of the size needed instead, and as soon
// as it is big enough again the whole console is drawn anew from its cells.
// Without ANSI (output into a file or a pipe) it writes plain text, no escape codes.
class TerminalRenderer : public ConsoleSink {
 public:
  struct Options {
    bool ansi = true;
    // Whether typed lines must be shown again: not when the terminal already echoed them.
    bool echoTypedLines = false;
    int columns = 80;  // the terminal's width
    int rows = 25;     // and its height
  };
  explicit TerminalRenderer(Options options) : options_(options) {}

  void Text(int column, int row, std::string_view bytes, std::uint8_t attribute) override;
  void NewRow(bool scrolled) override;
  void CursorMoved(int column, int row) override;
  void Cleared(std::uint8_t attribute) override;
  // The next typed line is shown by the renderer even where the terminal echoes typing: it was
  // not typed there (an answer given on the command line).
  void EchoNextTypedLine() { echoNext_ = true; }
  void TypedLineEchoed(int column, int row, std::string_view text, std::uint8_t attribute) override;

  // Puts the terminal's cursor where the console's is (before the program waits for input).
  void SyncCursor();
  // The bytes produced since the last call.
  std::string TakeOutput() {
    unshownNoticeAt_ = std::string::npos;
    return std::exchange(output_, {});
  }
  bool HasOutput() const { return !output_.empty(); }

  // The terminal has a new size (it was resized while the program runs). Once the console owns
  // the screen, everything is drawn again for the new size: the notice while the terminal is too
  // small, otherwise every cell of `console`, its colours and its cursor.
  void Resized(int columns, int rows, const TextConsole& console);
  // The program goes on after a stop, the terminal's size as given: the console is drawn whole
  // when it owns the screen; before that the row being written is shown again on the line the
  // shell left the cursor on, so a question stands before the answer typed to it.
  void Resumed(int columns, int rows, const TextConsole& console);
  // The program ends. Where the notice stands, it gives way to the console's rows down to the
  // cursor written as plain lines (in their colours, trailing blanks left out), so what the
  // program left on the console (the manual's last page, the farewell, an error report) stays
  // readable in the terminal, with the shell's prompt below it. A notice that has not reached the terminal yet
  // (the farewell clears the console and ends at once) is dropped, and the lines follow the
  // teletype's.
  void Finish(const TextConsole& console);

  // The bytes that give the terminal back to the shell: default colours, the whole screen
  // scrolling again, and the cursor on a fresh line right below what the program showed: below
  // the console's rows down to its cursor, with nothing under it (the farewell's three lines
  // and its empty row, then the prompt on row 5).
  std::string RestoreSequence() const;
  bool OwnsScreen() const { return ownsScreen_; }
  // True while the terminal shows the size notice in place of the console.
  bool ShowsNotice() const { return options_.ansi && ownsScreen_ && !ConsoleFits(); }
  bool AtLineStart() const { return terminalColumn_ == 1; }

  // The notice's lines for a terminal of this size: one line where it fits with a margin, else
  // a line per clause, words wrapped and cut to the width; at most `rows` lines.
  static std::vector<std::string> NoticeLines(int columns, int rows);

 private:
  static constexpr int kUnknown = -1;
  // How many console rows stay on the terminal when the program ends: those down to the
  // cursor's row, that row too when the cursor stands after text on it.
  int RowsKeptAtTheEnd() const;
  bool ConsoleFits() const { return options_.columns >= TextConsole::kColumns && options_.rows >= TextConsole::kRows; }
  void MoveTerminalCursorTo(int column, int row);
  void MoveWithinFlow(int column, int row);
  void SetAttribute(std::uint8_t attribute);
  void WriteGlyphs(std::string_view bytes);
  void DrawNotice();
  void DrawConsole(const TextConsole& console);

  Options options_;
  bool echoNext_ = false;
  std::string output_;
  bool ownsScreen_ = false;
  // Where the console's cursor is, and where the terminal's is (in console rows and columns).
  int column_ = 1, row_ = 1;
  int terminalColumn_ = 1, terminalRow_ = 1;
  int shownAttribute_ = 0x07;    // the colours the terminal is set to
  std::uint8_t lastAttribute_ = 0x07;  // the colours of the console's last output
  // Where the first notice starts in `output_` while it has not been taken, and the teletype's
  // column before it.
  std::size_t unshownNoticeAt_ = std::string::npos;
  int columnBeforeNotice_ = 1;
};

}  // namespace tipsnake
