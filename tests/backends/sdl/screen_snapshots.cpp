#include "screen_snapshots.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "backends/png/indexed_png.h"

namespace tipsnake::test {

std::optional<std::vector<Screen>> ReadScreens(const std::filesystem::path& folder, SizesUsed& sizeUsed) {
  sizeUsed = {};
  std::vector<Screen> screens;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".png") continue;
    std::string error;
    const auto image = tipsnake::ReadIndexedPng(entry.path(), &error);
    const Size size{image ? image->width : 0, image ? image->height : 0};
    if (!image || std::find(std::begin(kSizes), std::end(kSizes), size) == std::end(kSizes)) {
      std::fprintf(stderr, "window-screen: %s: %s\n", entry.path().c_str(),
                   image ? "neither 320 x 200 nor 720 x 400" : error.c_str());
      return std::nullopt;
    }
    Screen s;
    s.name = entry.path().stem().string();
    s.size = size;
    sizeUsed[static_cast<std::size_t>(std::find(std::begin(kSizes), std::end(kSizes), size) - std::begin(kSizes))] = true;
    s.indexes = image->pixels;
    s.colours.resize(static_cast<std::size_t>(size.Pixels()));
    for (int i = 0; i < size.Pixels(); ++i) {
      const std::uint8_t index = image->pixels[static_cast<std::size_t>(i)];
      std::array<std::uint8_t, 3> rgb{};
      if (index < image->palette.size()) rgb = image->palette[index];
      s.colours[static_cast<std::size_t>(i)] = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
    screens.push_back(std::move(s));
  }
  if (ec || screens.empty()) {
    std::fprintf(stderr, "window-screen: no screens in %s\n", folder.c_str());
    return std::nullopt;
  }
  return screens;
}

namespace {

// Compares the window with the screens of one size (the samples taken for that size).
void CompareSize(const std::vector<std::uint32_t>& window, const Size& size, const std::vector<Screen>& screens,
                 int whiteIndex, Look& look, double& bestFit) {
  const int kPixels = size.Pixels();
  // The window's colours, numbered; at the centres of picture pixels there are at most as many
  // as the palette has, a few more where a frame was being drawn.
  std::unordered_map<std::uint32_t, int> numbers;
  std::vector<std::uint32_t> colourOf;
  std::vector<int> count, number(window.size());
  for (std::size_t i = 0; i < window.size(); ++i) {
    const auto [at, added] = numbers.try_emplace(window[i], static_cast<int>(colourOf.size()));
    if (added) {
      colourOf.push_back(window[i]);
      count.push_back(0);
    }
    number[i] = at->second;
    ++count[static_cast<std::size_t>(at->second)];
  }
  int visible = 0;  // colours on at least a thousandth of the picture
  for (int n : count) visible += n * 1000 >= kPixels;
  if (visible < 2) {
    if (look.name.empty()) look.name = "dark";
    return;
  }
  if (look.name.empty() || look.name == "dark") look.name = "unknown";
  const std::size_t colours = colourOf.size();
  std::vector<int> pairs(256 * colours);
  for (const Screen& s : screens) {
    if (!(s.size == size)) continue;
    // For each palette index of the screen: how often each window colour shows where it is.
    std::fill(pairs.begin(), pairs.end(), 0);
    int exact = 0;
    for (std::size_t i = 0; i < window.size(); ++i) {
      ++pairs[s.indexes[i] * colours + static_cast<std::size_t>(number[i])];
      exact += window[i] == s.colours[i];
    }
    int agreeing = 0;
    std::array<std::size_t, 256> most{};  // the window colour most of each index's pixels show
    for (std::size_t index = 0; index < 256; ++index) {
      const int* row = &pairs[index * colours];
      most[index] = static_cast<std::size_t>(std::max_element(row, row + colours) - row);
      agreeing += row[most[index]];
    }
    const double fit = static_cast<double>(agreeing) / kPixels;
    if (fit > bestFit) {
      bestFit = fit;
      look.name = s.name;
      look.fit = fit;
      look.exact = static_cast<double>(exact) / kPixels;
      look.colourOfIndex.reset();
      const auto w = static_cast<std::size_t>(whiteIndex);
      if (whiteIndex >= 0 && pairs[w * colours + most[w]] > 0) look.colourOfIndex = colourOf[most[w]];
    }
  }
}
}  // namespace

Look Compare(const Samples& window, const std::vector<Screen>& screens, const SizesUsed& sizeUsed, int whiteIndex) {
  Look look;
  double bestFit = 0.9;
  for (std::size_t i = 0; i < std::size(kSizes); ++i) {
    if (sizeUsed[i] && !window[i].empty()) CompareSize(window[i], kSizes[i], screens, whiteIndex, look, bestFit);
  }
  if (look.name.empty()) look.name = "unknown";  // no picture where --scale puts it
  return look;
}

}  // namespace tipsnake::test
