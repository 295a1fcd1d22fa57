/*
 * Finds a character's key by its place in a keyboard row, since scan codes count up along each
 * row.
 */
#include "pc/pc_keyboard_layout.h"

#include <string_view>

namespace tipsnake {

std::uint8_t ScanCodeOfCharacter(std::uint8_t c) {
  constexpr std::string_view kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  constexpr std::string_view kShiftedRows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  constexpr std::uint8_t kFirstScanCode[] = {0x02, 0x10, 0x1E, 0x2C};
  switch (c) {
    case 8: return scan::kBackspace;
    case 9: return scan::kTab;
    case 13: return scan::kEnter;
    case 27: return scan::kEscape;
    default: break;
  }
  // 3 becomes 'c', for example. 8, 9 and 13 never get here: the switch above has taken them as
  // Backspace, Tab and Enter.
  if (c >= 1 && c <= 26) c = static_cast<std::uint8_t>('a' + c - 1);  // Ctrl+letter
  for (int r = 0; r < 4; ++r) {
    for (std::string_view row : {kRows[r], kShiftedRows[r]}) {
      const std::size_t at = row.find(static_cast<char>(c));
      // 'e' is at index 2 of the second row, so 0x10 + 2 = 0x12; 'E' gives the same from the
      // shifted row.
      if (at != std::string_view::npos) return static_cast<std::uint8_t>(kFirstScanCode[r] + at);
    }
  }
  switch (c) {
    case ' ': return 0x39;
    case '\\': case '|': return 0x2B;
    default: return 0;
  }
}

}  // namespace tipsnake
