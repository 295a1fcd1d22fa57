// The game's screens as window-screen tells them apart: snapshots read from a folder of indexed
// PNG files, and a window's samples compared with them (see window_screen.cpp for the measures).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tipsnake::test {

struct Size {
  int width = 320, height = 200;
  int Pixels() const { return width * height; }
  bool operator==(const Size&) const = default;
};
constexpr Size kSizes[] = {{320, 200}, {720, 400}};  // the graphics, the text screen
// Which of kSizes the screens of a folder use: only those are sampled.
using SizesUsed = std::array<bool, std::size(kSizes)>;

struct Screen {
  std::string name;
  Size size;
  std::vector<std::uint8_t> indexes;    // size.Pixels() palette indexes
  std::vector<std::uint32_t> colours;   // the same pixels as 0xRRGGBB, as the snapshot shows them
};

struct Look {
  std::string name;  // "dark", "unknown" or a screen's name
  double fit = 0, exact = 0;
  std::optional<std::uint32_t> colourOfIndex;  // of the --white index, in the best screen
  bool barsBlack = true;
};

// The window's colour at the centre of every pixel of a picture of each size, in the order of
// kSizes (none for a size that no screen uses).
using Samples = std::vector<std::vector<std::uint32_t>>;

// The screens of FOLDER (NAME.png, 320 x 200 or 720 x 400), and which sizes they use; nullopt
// (after a message on standard error) when a file cannot be read or there are none.
std::optional<std::vector<Screen>> ReadScreens(const std::filesystem::path& folder, SizesUsed& sizeUsed);

// The screen the samples show best (at least nine pixels in ten fitting its palette indexes), or
// "dark" or "unknown"; whiteIndex >= 0 also gives the colour that index shows.
Look Compare(const Samples& window, const std::vector<Screen>& screens, const SizesUsed& sizeUsed, int whiteIndex);

}  // namespace tipsnake::test
