#include "backends/terminal/terminal_renderer.h"

#include <algorithm>
#include <utility>

#include "backends/terminal/cp437.h"

namespace tipsnake {

namespace {

// The PC's colour numbers (blue is 1, red is 4) in the order of the ANSI colours (red is 1,
// blue is 4).
constexpr int kAnsiOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

std::string CursorPosition(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The scroll region of the console's rows, once it owns the screen.
const std::string kConsoleRowsScroll = "\x1b[1;" + std::to_string(TextConsole::kRows) + "r";

// Greedy word wrap; a word longer than the width is cut into pieces of the width.
void WrapWords(std::string_view text, std::size_t width, std::vector<std::string>& lines) {
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(std::exchange(line, {}));
    while (word.size() > width) {
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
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
  if (ShowsNotice()) {
    lastAttribute_ = attribute;  // the cells stay in the console until the terminal can show them
  } else {
    MoveTerminalCursorTo(column, row);
    SetAttribute(attribute);
    WriteGlyphs(bytes);
  }
  column_ = column + static_cast<int>(bytes.size());
  row_ = row;
}

void TerminalRenderer::NewRow(bool scrolled) {
  if (ShowsNotice()) {
    // Nothing to show; the console's cells keep the scrolled screen.
  } else if (!ownsScreen_) {
    // A teletype's line end; the terminal scrolls by itself at its bottom.
    if (row_ != terminalRow_) MoveWithinFlow(1, row_);
    output_ += options_.ansi ? "\r\n" : "\n";
    terminalColumn_ = 1;
    terminalRow_ = scrolled ? row_ : row_ + 1;
  } else if (scrolled) {
    // Rows 1..25 scroll within their region; the new bottom row takes the console's colours.
    SetAttribute(lastAttribute_);
    output_ += CursorPosition(1, TextConsole::kRows) + "\n";
    if (options_.columns > TextConsole::kColumns) {
      // The terminal filled the whole new row in those colours: right of the console it is blank.
      output_ += "\x1b[0m" + CursorPosition(TextConsole::kColumns + 1, TextConsole::kRows) + "\x1b[K";
      shownAttribute_ = TextConsole::kStartAttribute;
      terminalColumn_ = TextConsole::kColumns + 1;
    } else {
      terminalColumn_ = 1;
    }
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
    ownsScreen_ = true;
    if (ConsoleFits()) {
      output_ += "\x1b[0m\x1b[2J";
      shownAttribute_ = TextConsole::kStartAttribute;
      output_ += kConsoleRowsScroll;
    } else {
      unshownNoticeAt_ = output_.size();
      columnBeforeNotice_ = terminalColumn_;
      DrawNotice();
    }
  }
  if (ShowsNotice()) {
    column_ = row_ = 1;
    lastAttribute_ = attribute;
    return;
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
  const bool echo = options_.echoTypedLines || echoNext_;
  echoNext_ = false;
  if (ShowsNotice()) {
    column_ = 1;
    row_ = row == TextConsole::kRows ? row : row + 1;
    lastAttribute_ = attribute;
    if (!echo) DrawNotice();  // the terminal's echo of the typing went over it
    return;
  }
  if (echo) {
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
  if (column_ > TextConsole::kColumns || ShowsNotice()) return;
  MoveTerminalCursorTo(column_, row_);
}

int TerminalRenderer::RowsKeptAtTheEnd() const { return column_ == 1 ? row_ - 1 : row_; }

std::string TerminalRenderer::RestoreSequence() const {
  if (!options_.ansi) return terminalColumn_ == 1 ? "" : "\n";
  std::string sequence = "\x1b[0m";
  if (ShowsNotice()) {
    sequence += "\x1b[r\x1b[2J\x1b[H";  // the notice goes; the shell goes on at the top
  } else if (ownsScreen_) {
    // The shell goes on right below what the program left: the rows down to the console's
    // cursor stay, everything below them is cleared, and the prompt stands where the cursor is
    // (on the next row when the cursor's row holds text before it).
    const int keptRows = RowsKeptAtTheEnd();
    sequence += "\x1b[r";
    if (keptRows < TextConsole::kRows) {
      sequence += CursorPosition(1, keptRows + 1) + "\x1b[J";
    } else {
      sequence += CursorPosition(1, TextConsole::kRows) + "\r\n";
    }
  } else if (terminalColumn_ != 1) {
    sequence += "\r\n";
  }
  return sequence + "\x1b[?25h";
}

std::vector<std::string> TerminalRenderer::NoticeLines(int columns, int rows) {
  const std::string clauses[] = {
      "Tipsnake needs a terminal of " + std::to_string(TextConsole::kColumns) + " by " +
          std::to_string(TextConsole::kRows) + ";",
      "this one is " + std::to_string(columns) + " by " + std::to_string(rows) + "."};
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
  std::vector<std::string> lines;
  // One line where it leaves a margin of two columns each side.
  if (const std::string whole = clauses[0] + " " + clauses[1]; whole.size() + 4 <= width) {
    lines.push_back(whole);
  } else {
    for (const std::string& clause : clauses) WrapWords(clause, width, lines);
  }
  if (lines.size() > static_cast<std::size_t>(std::max(rows, 1))) lines.resize(static_cast<std::size_t>(std::max(rows, 1)));
  return lines;
}

void TerminalRenderer::DrawNotice() {
  // Default colours, the whole screen scrolling, no cursor: nothing of the console is shown.
  output_ += "\x1b[0m\x1b[r\x1b[2J\x1b[?25l";
  shownAttribute_ = TextConsole::kStartAttribute;
  const std::vector<std::string> lines = NoticeLines(options_.columns, options_.rows);
  const int top = (options_.rows - static_cast<int>(lines.size())) / 2 + 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int left = (options_.columns - static_cast<int>(lines[i].size())) / 2 + 1;
    output_ += CursorPosition(left, top + static_cast<int>(i)) + lines[i];
  }
  terminalColumn_ = terminalRow_ = kUnknown;
}

void TerminalRenderer::DrawConsole(const TextConsole& console) {
  // Whatever the terminal kept through the resize goes; every cell is drawn at its place.
  output_ += "\x1b[0m\x1b[2J" + kConsoleRowsScroll;
  shownAttribute_ = TextConsole::kStartAttribute;
  for (int row = 1; row <= TextConsole::kRows; ++row) {
    output_ += CursorPosition(1, row);
    for (int column = 1; column <= TextConsole::kColumns; ++column) {
      const ConsoleCell& cell = console.Cell(column, row);
      SetAttribute(cell.attribute);
      AppendCp437AsUtf8(cell.character, output_);
    }
  }
  output_ += "\x1b[?25h";
  lastAttribute_ = console.Attribute();
  column_ = console.CursorColumn();
  row_ = console.CursorRow();
  terminalColumn_ = terminalRow_ = kUnknown;
  MoveTerminalCursorTo(column_, row_);
}

void TerminalRenderer::Resized(int columns, int rows, const TextConsole& console) {
  options_.columns = std::max(columns, 1);
  options_.rows = std::max(rows, 1);
  if (!options_.ansi) return;
  unshownNoticeAt_ = std::string::npos;
  if (!ownsScreen_) {
    // A teletype's lines stay as the terminal rewrapped them, and the terminal may have moved its
    // cursor within the row doing so: it goes back to the console's column.
    terminalColumn_ = kUnknown;
    SyncCursor();
    return;
  }
  if (ConsoleFits()) {
    DrawConsole(console);
  } else {
    DrawNotice();
  }
}

void TerminalRenderer::Resumed(int columns, int rows, const TextConsole& console) {
  if (!options_.ansi || ownsScreen_) return Resized(columns, rows, console);
  options_.columns = std::max(columns, 1);
  options_.rows = std::max(rows, 1);
  // The stop gave the shell the terminal in its own colours.
  const std::uint8_t last = lastAttribute_;
  output_ += "\r\x1b[0m";
  shownAttribute_ = TextConsole::kStartAttribute;
  for (int column = 1; column < console.CursorColumn() && column <= TextConsole::kColumns; ++column) {
    const ConsoleCell& cell = console.Cell(column, console.CursorRow());
    SetAttribute(cell.attribute);
    AppendCp437AsUtf8(cell.character, output_);
  }
  lastAttribute_ = last;
  column_ = console.CursorColumn();
  row_ = console.CursorRow();
  terminalColumn_ = column_;
  terminalRow_ = row_;
}

void TerminalRenderer::Finish(const TextConsole& console) {
  if (!ShowsNotice()) return;
  if (unshownNoticeAt_ != std::string::npos) {
    output_.resize(unshownNoticeAt_);
    output_ += "\x1b[0m";
    if (columnBeforeNotice_ != 1) output_ += "\r\n";
  } else {
    output_ += "\x1b[0m\x1b[r\x1b[2J\x1b[H";
  }
  output_ += "\x1b[?25h";
  shownAttribute_ = TextConsole::kStartAttribute;
  // The rows down to the cursor, as the prompt follows them on a terminal the console fits.
  const int lastRow = RowsKeptAtTheEnd();
  for (int row = 1; row <= lastRow; ++row) {
    const int length = static_cast<int>(console.RowText(row).size());
    for (int column = 1; column <= length; ++column) {
      const ConsoleCell& cell = console.Cell(column, row);
      SetAttribute(cell.attribute);
      AppendCp437AsUtf8(cell.character, output_);
    }
    SetAttribute(TextConsole::kStartAttribute);  // the line end in the terminal's own colours
    output_ += "\r\n";
  }
  ownsScreen_ = false;
  column_ = row_ = terminalColumn_ = terminalRow_ = 1;
}

}  // namespace tipsnake
