// What the palette says about the screen the program shows, for the tests that play the whole
// program and must know where they are.
#pragma once
#include <cstdint>

#include "pc/vga.h"

namespace tipsnake::testing {

inline bool DacIs(const DacEntry& e, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return e == DacEntry{r, g, b}; }

// The menu's four entry colours 60..63: one white (the choice), three grey.
inline bool MenuEntriesShown(const DacPalette& dac) {
  int white = 0, grey = 0;
  for (int i = 60; i <= 63; ++i) {
    white += DacIs(dac[i], 63, 63, 63);
    grey += DacIs(dac[i], 43, 43, 43);
  }
  return white == 1 && grey == 3;
}

// The name entry runs: the result screen's text colour and its last banner colour lit.
inline bool NameEntryShown(const DacPalette& dac) {
  return DacIs(dac[255], 60, 30, 63) && DacIs(dac[68], 63, 63, 63);
}

}  // namespace tipsnake::testing
