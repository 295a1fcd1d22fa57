#pragma once
// A small model of an ANSI terminal, for tests of what the terminal renderer's bytes show: a
// screen of cells, a cursor with the pending wrap at the last column, a scroll region, and the
// few sequences the renderer sends (cursor moves, erases, scroll region, colours, cursor shown
// or hidden). A cell keeps the PC attribute whose colours it shows, so it compares with the
// console's cells directly.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_console.h"

namespace tipsnake::testing {

class VirtualTerminal {
 public:
  struct Cell {
    std::string glyph = " ";  // one character as UTF-8
    std::uint8_t attribute = TextConsole::kStartAttribute;
    bool operator==(const Cell&) const = default;
  };

  VirtualTerminal(int columns, int rows) { Resize(columns, rows); }

  // A resize keeps the cells that still fit, as a terminal without reflow does, and resets the
  // scroll region.
  void Resize(int columns, int rows) {
    std::vector<Cell> cells(static_cast<std::size_t>(columns * rows));
    for (int r = 1; r <= std::min(rows, rows_); ++r) {
      for (int c = 1; c <= std::min(columns, columns_); ++c) cells[Index(c, r, columns)] = At(c, r);
    }
    cells_ = std::move(cells);
    columns_ = columns;
    rows_ = rows;
    top_ = 1;
    bottom_ = rows;
    column_ = std::min(column_, columns);
    row_ = std::min(row_, rows);
    pendingWrap_ = false;
  }

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        ControlSequence(bytes.substr(i + 2, end - i - 2), end < bytes.size() ? bytes[end] : '\0');
        i = end + 1;
      } else if (b == '\r') {
        column_ = 1;
        pendingWrap_ = false;
        ++i;
      } else if (b == '\n') {
        LineFeed();
        ++i;
      } else {
        std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        Put(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  const Cell& At(int column, int row) const { return cells_[Index(column, row, columns_)]; }
  // The glyphs of one row, trailing blanks removed.
  std::string RowText(int row) const {
    std::string text;
    for (int c = 1; c <= columns_; ++c) text += At(c, row).glyph;
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  bool CursorShown() const { return cursorShown_; }
  int ScrollTop() const { return top_; }
  int ScrollBottom() const { return bottom_; }

 private:
  static std::size_t Index(int column, int row, int columns) {
    return static_cast<std::size_t>((row - 1) * columns + (column - 1));
  }
  Cell& CellAt(int column, int row) { return cells_[Index(column, row, columns_)]; }

  void Put(std::string glyph) {
    if (pendingWrap_) {
      column_ = 1;
      LineFeed();
    }
    CellAt(column_, row_) = Cell{std::move(glyph), pen_};
    if (column_ == columns_) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }

  void LineFeed() {
    pendingWrap_ = false;
    if (row_ != bottom_) {
      row_ = std::min(row_ + 1, rows_);
      return;
    }
    for (int r = top_; r < bottom_; ++r) {
      for (int c = 1; c <= columns_; ++c) CellAt(c, r) = At(c, r + 1);
    }
    for (int c = 1; c <= columns_; ++c) CellAt(c, bottom_) = Cell{" ", pen_};
  }

  static std::vector<int> Numbers(std::string_view parameters) {
    std::vector<int> numbers{0};
    for (char ch : parameters) {
      if (ch == ';') {
        numbers.push_back(0);
      } else if (ch >= '0' && ch <= '9') {
        numbers.back() = numbers.back() * 10 + (ch - '0');
      }
    }
    return numbers;
  }

  void ControlSequence(std::string_view parameters, char final) {
    if (parameters == "?25" && (final == 'h' || final == 'l')) {
      cursorShown_ = final == 'h';
      return;
    }
    const std::vector<int> n = Numbers(parameters);
    const int first = std::max(n[0], 1);
    pendingWrap_ = false;
    switch (final) {
      case 'H':
        row_ = std::clamp(first, 1, rows_);
        column_ = std::clamp(n.size() > 1 ? std::max(n[1], 1) : 1, 1, columns_);
        break;
      case 'A': row_ = std::max(row_ - first, row_ >= top_ ? top_ : 1); break;
      case 'G': column_ = std::clamp(first, 1, columns_); break;
      case 'X':
        for (int c = column_; c < std::min(column_ + first, columns_ + 1); ++c) CellAt(c, row_) = Cell{" ", pen_};
        break;
      case 'K':
        for (int c = column_; c <= columns_; ++c) CellAt(c, row_) = Cell{" ", pen_};
        break;
      case 'J':
        if (n[0] == 2) std::fill(cells_.begin(), cells_.end(), Cell{" ", pen_});
        if (n[0] == 0) {  // from the cursor to the end of the screen
          std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(Index(column_, row_, columns_)), cells_.end(),
                    Cell{" ", pen_});
        }
        break;
      case 'r': {
        const int top = std::max(n[0], 1);
        const int bottom = n.size() > 1 && n[1] > 0 ? n[1] : rows_;
        if (top < bottom && bottom <= rows_) {  // a region that does not fit is refused
          top_ = top;
          bottom_ = bottom;
        }
        column_ = row_ = 1;
        break;
      }
      case 'm': Colours(n); break;
      default: break;
    }
  }

  void Colours(const std::vector<int>& numbers) {
    // The ANSI colour numbers (red is 1, blue is 4) back in the order of the PC's (blue is 1).
    constexpr int kPcOfAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int v : numbers) {
      if (v == 0) {
        pen_ = TextConsole::kStartAttribute;
      } else if (v >= 30 && v <= 37) {
        pen_ = static_cast<std::uint8_t>((pen_ & 0xF0) | kPcOfAnsiColour[v - 30]);
      } else if (v >= 90 && v <= 97) {
        pen_ = static_cast<std::uint8_t>((pen_ & 0xF0) | (8 + kPcOfAnsiColour[v - 90]));
      } else if (v >= 40 && v <= 47) {
        pen_ = static_cast<std::uint8_t>((pen_ & 0x8F) | (kPcOfAnsiColour[v - 40] << 4));
      } else if (v == 5) {
        pen_ = static_cast<std::uint8_t>(pen_ | 0x80);
      }
    }
  }

  std::vector<Cell> cells_;
  int columns_ = 0, rows_ = 0;
  int column_ = 1, row_ = 1;
  int top_ = 1, bottom_ = 1;
  bool pendingWrap_ = false;
  bool cursorShown_ = true;
  std::uint8_t pen_ = TextConsole::kStartAttribute;
};

}  // namespace tipsnake::testing
