#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "support/temp_folder.h"

namespace tipsnake::testing {

// Small data files of our own for tests.

inline constexpr std::size_t kTestPictureBytes = 768 + 64000;

// One archive picture: a palette block of 768 bytes and 64000 pixels.
struct TestPicture {
  std::array<std::uint8_t, 768> palette{};
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(64000, 0);
};

// A picture whose palette block and pixels tell which picture it is.
inline TestPicture PatternPicture(int n) {
  TestPicture p;
  for (std::size_t j = 0; j < p.palette.size(); ++j) p.palette[j] = std::uint8_t((n * 5 + j) % 64);
  for (std::size_t k = 0; k < p.pixels.size(); ++k) p.pixels[k] = std::uint8_t((n + k * 7) % 256);
  return p;
}

inline std::vector<std::uint8_t> ArchiveOf(const std::vector<TestPicture>& pictures) {
  std::vector<std::uint8_t> bytes;
  for (const TestPicture& p : pictures) {
    bytes.insert(bytes.end(), p.palette.begin(), p.palette.end());
    bytes.insert(bytes.end(), p.pixels.begin(), p.pixels.end());
  }
  return bytes;
}

// An archive of eight pattern pictures.
inline std::vector<std::uint8_t> PatternArchive() {
  std::vector<TestPicture> pictures;
  for (int n = 0; n < 8; ++n) pictures.push_back(PatternPicture(n));
  return ArchiveOf(pictures);
}

// The three data files start-up checks for, complete enough for start-up and the intro to run:
// the pattern archive, a sprite file of spaces and a logo in colours 253 to 255; and the sound
// bank that start-up loads, six effects of silence.
inline void WriteStartUpDataFiles(const TempFolder& folder) {
  folder.Write("zuvuri.gfx", PatternArchive());
  folder.Write("zt22spr.dat", std::vector<std::uint8_t>(2420, 32));
  std::vector<std::uint8_t> logo(64000);
  for (std::size_t k = 0; k < logo.size(); ++k) logo[k] = std::uint8_t(253 + k / 21334);
  folder.Write("zlgr2_a1.dat", logo);
  folder.Write("ZUVURI.SFX", std::vector<std::uint8_t>(47533 + 5687, 128));
}

}  // namespace tipsnake::testing
