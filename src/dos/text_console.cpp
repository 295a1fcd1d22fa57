/*
 * Keeps a grid of character cells, a 1-based cursor and a current attribute, and reports screen
 * and cursor changes to an optional sink. Write passes each byte to PutCharacter, which stores
 * printable ones at once but gathers them in a run for the sink. The run is flushed before a
 * control code or a wrap moves the cursor, so the sink gets events in order.
 */
#include "dos/text_console.h"

#include <algorithm>

namespace tipsnake {

void TextConsole::SetTextColor(int colour) {
  // Bits 4..6, the background, survive: colour 14 on 0x17 gives 0x1E. A colour without 128 also
  // ends blinking.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x8F));
}

void TextConsole::SetTextBackground(int colour) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((colour & 7) << 4));
}

void TextConsole::ClearScreen() {
  // The blanks take the current attribute, so a background set beforehand colours the whole
  // screen.
  cells_.fill(ConsoleCell{' ', attribute_});
  column_ = row_ = 1;
  if (sink_) sink_->Cleared(attribute_);
}

void TextConsole::MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;  // off-screen: ignored
  column_ = column;
  row_ = row;
  if (sink_) sink_->CursorMoved(column_, row_);
}

void TextConsole::NextRow() {
  column_ = 1;
  bool scrolled = false;
  if (row_ == kRows) {
    // Rows 2..25 move up one and the cursor stays on row 25. The forward move suits the overlap
    // because the destination starts first.
    std::move(cells_.begin() + kColumns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kColumns, cells_.end(), ConsoleCell{' ', attribute_});
    scrolled = true;
  } else {
    ++row_;
  }
  if (sink_) sink_->NewRow(scrolled);
}

void TextConsole::FlushRun(std::string& run, int runColumn) {
  // Uses the current row, so it must run before NextRow changes it.
  if (!run.empty() && sink_) sink_->Text(runColumn, row_, run, attribute_);
  run.clear();
}

void TextConsole::PutCharacter(std::uint8_t c, std::string& run, int& runColumn) {
  switch (c) {
    case 7: return;  // bell: no sound on this console
    case 8:          // backspace: the cursor moves left, nothing is erased
      FlushRun(run, runColumn);
      if (column_ > 1) --column_;
      if (sink_) sink_->CursorMoved(column_, row_);
      return;
    case 10:  // line feed: down one row, same column
    {
      FlushRun(run, runColumn);
      // NextRow resets the column to 1 and reports that, so the column is restored and reported
      // again.
      const int column = column_;
      NextRow();
      column_ = column;
      if (sink_) sink_->CursorMoved(column_, row_);
      return;
    }
    case 13:  // carriage return: back to column 1
      FlushRun(run, runColumn);
      column_ = 1;
      if (sink_) sink_->CursorMoved(column_, row_);
      return;
    default: break;
  }
  if (run.empty()) runColumn = column_;
  cells_[(row_ - 1) * kColumns + (column_ - 1)] = ConsoleCell{c, attribute_};
  run.push_back(static_cast<char>(c));
  // The wrap comes right after column 80 is filled, so WriteLine with 80 characters from column 1
  // of row 3 ends on row 5, leaving row 4 blank.
  if (++column_ > kColumns) {  // the cursor wraps after column 80
    FlushRun(run, runColumn);
    NextRow();
  }
}

void TextConsole::Write(std::string_view text) {
  std::string run;
  int runColumn = column_;
  for (char ch : text) PutCharacter(static_cast<std::uint8_t>(ch), run, runColumn);
  FlushRun(run, runColumn);
}

void TextConsole::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextConsole::EchoTypedLine(std::string_view text) {
  ConsoleSink* sink = sink_;
  // Taken before writing, since the sink is told where the echo began.
  const int column = column_, row = row_;
  sink_ = nullptr;  // the sink hears of the echo once, as a whole
  Write(text);
  NextRow();
  sink_ = sink;
  if (sink_) sink_->TypedLineEchoed(column, row, text, attribute_);
}

std::string TextConsole::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text.push_back(static_cast<char>(Cell(column, row).character));
  // In a blank row the search gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string TextConsole::ScreenText() const {
  std::string text;
  int lastRow = kRows;
  while (lastRow > 0 && RowText(lastRow).empty()) --lastRow;
  for (int row = 1; row <= lastRow; ++row) text += RowText(row) + "\n";
  return text;
}

}  // namespace tipsnake
