#include "platform/terminal/terminal_renderer.h"

#include <utility>

#include "platform/terminal/cp437.h"

namespace tipsnake {

namespace {

// The PC's colour numbers (blue is 1, red is 4) in the order of the ANSI colours (red is 1,
// blue is 4).
constexpr int kAnsiOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

std::string CursorPosition(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

std::string SgrForAttribute(std::uint8_t attribute) {
  if (attribute == TextConsole::kStartAttribute) return "\x1b[0m";
  const int foreground = attribute & 0x0F, background = (attribute >> 4) & 7;
  std::string sgr = "\x1b[0;";
  sgr += std::to_string((foreground >= 8 ? 90 : 30) + kAnsiOfPcColour[foreground & 7]);
  sgr += ";" + std::to_string(40 + kAnsiOfPcColour[background]);
  if (attribute & 0x80) sgr += ";5";  // the blink bit
  return sgr + "m";
}

void TerminalRenderer::SetAttribute(std::uint8_t attribute) {
  lastAttribute_ = attribute;
  if (!options_.ansi || shownAttribute_ == attribute) return;
  output_ += SgrForAttribute(attribute);
  shownAttribute_ = attribute;
}

void TerminalRenderer::WriteGlyphs(std::string_view bytes) {
  for (char b : bytes) AppendCp437AsUtf8(static_cast<std::uint8_t>(b), output_);
  // A terminal exactly as wide as the text waits at its last column to wrap: where its cursor
  // goes next is not known until it is placed again.
  terminalColumn_ += static_cast<int>(bytes.size());
  if (terminalColumn_ > options_.columns) terminalColumn_ = kUnknown;
}

void TerminalRenderer::MoveWithinFlow(int column, int row) {
  if (row > terminalRow_) {
    // Down with line ends, so rows that the terminal has not shown yet come into being.
    for (int i = terminalRow_; i < row; ++i) output_ += options_.ansi ? "\r\n" : "\n";
    terminalRow_ = row;
    terminalColumn_ = 1;
  } else if (row < terminalRow_) {
    if (options_.ansi) {
      output_ += Csi(terminalRow_ - row, 'A');
      terminalRow_ = row;
    } else {  // plain text cannot go back up: carry on below
      output_ += "\n";
      terminalRow_ = row;
      terminalColumn_ = 1;
    }
  }
  if (column == terminalColumn_) return;
  if (options_.ansi) {
    output_ += column == 1 ? std::string("\r") : Csi(column, 'G');
  } else {
    if (terminalColumn_ == kUnknown || column < terminalColumn_) {
      output_ += "\n";
      terminalColumn_ = 1;
    }
    output_.append(static_cast<std::size_t>(column - terminalColumn_), ' ');
  }
  terminalColumn_ = column;
}

void TerminalRenderer::MoveTerminalCursorTo(int column, int row) {
  if (column == terminalColumn_ && row == terminalRow_) return;
  if (ownsScreen_) {
    output_ += CursorPosition(column, row);
    terminalColumn_ = column;
    terminalRow_ = row;
  } else {
    MoveWithinFlow(column, row);
  }
}

void TerminalRenderer::Text(int column, int row, std::string_view bytes, std::uint8_t attribute) {
  MoveTerminalCursorTo(column, row);
  SetAttribute(attribute);
  WriteGlyphs(bytes);
  column_ = column + static_cast<int>(bytes.size());
  row_ = row;
}

void TerminalRenderer::NewRow(bool scrolled) {
  if (!ownsScreen_) {
    // A teletype's line end; the terminal scrolls by itself at its bottom.
    if (row_ != terminalRow_) MoveWithinFlow(1, row_);
    output_ += options_.ansi ? "\r\n" : "\n";
    terminalColumn_ = 1;
    terminalRow_ = scrolled ? row_ : row_ + 1;
  } else if (scrolled) {
    // Rows 1..25 scroll within their region; the new bottom row takes the console's colours.
    SetAttribute(lastAttribute_);
    output_ += CursorPosition(1, TextConsole::kRows) + "\n";
    terminalColumn_ = 1;
    terminalRow_ = TextConsole::kRows;
  }
  column_ = 1;
  if (!scrolled) ++row_;
}

void TerminalRenderer::CursorMoved(int column, int row) {
  column_ = column;
  row_ = row;
}

void TerminalRenderer::Cleared(std::uint8_t attribute) {
  if (!options_.ansi) {
    // A transcript has no screen to clear: the new screen starts on a fresh line.
    if (terminalColumn_ != 1) output_ += "\n";
    terminalColumn_ = terminalRow_ = 1;
    column_ = row_ = 1;
    lastAttribute_ = attribute;
    return;
  }
  if (!ownsScreen_) {
    // From now on the console owns the top 25 rows, and only they scroll.
    output_ += "\x1b[0m\x1b[2J";
    shownAttribute_ = TextConsole::kStartAttribute;
    output_ += "\x1b[1;" + std::to_string(TextConsole::kRows) + "r";
    ownsScreen_ = true;
  }
  SetAttribute(attribute);
  // Erase the 80 cells of each row in the console's colours, not the whole width of a wider terminal.
  for (int row = 1; row <= TextConsole::kRows; ++row) {
    output_ += CursorPosition(1, row) + Csi(TextConsole::kColumns, 'X');
  }
  output_ += CursorPosition(1, 1);
  terminalColumn_ = terminalRow_ = 1;
  column_ = row_ = 1;
}

void TerminalRenderer::TypedLineEchoed(int column, int row, std::string_view text, std::uint8_t attribute) {
  if (options_.echoTypedLines) {
    Text(column, row, text, attribute);
    NewRow(row == TextConsole::kRows);
    return;
  }
  // The terminal showed the typing and its Enter: its cursor is at the start of the next row.
  const bool scrolled = row == TextConsole::kRows;
  column_ = terminalColumn_ = 1;
  row_ = terminalRow_ = scrolled ? row : row + 1;
  lastAttribute_ = attribute;
}

void TerminalRenderer::SyncCursor() {
  if (column_ > TextConsole::kColumns) return;
  MoveTerminalCursorTo(column_, row_);
}

std::string TerminalRenderer::RestoreSequence() const {
  if (!options_.ansi) return terminalColumn_ == 1 ? "" : "\n";
  std::string sequence = "\x1b[0m";
  if (ownsScreen_) {
    sequence += "\x1b[r" + CursorPosition(1, TextConsole::kRows) + "\r\n";
  } else if (terminalColumn_ != 1) {
    sequence += "\r\n";
  }
  return sequence + "\x1b[?25h";
}

}  // namespace tipsnake
