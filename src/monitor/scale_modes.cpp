#include "monitor/scale_modes.h"

namespace tipsnake {

namespace {

// The row of `mode`; the first row for a value that is no mode.
std::size_t RowOf(ScaleMode mode) {
  for (std::size_t i = 0; i < std::size(kScaleModeTable); ++i) {
    if (kScaleModeTable[i].mode == mode) return i;
  }
  return 0;
}

// "a, b or c", each name followed by what `detail` says of it.
template <typename Detail>
std::string ListOfModes(Detail detail) {
  std::string list;
  const std::size_t count = std::size(kScaleModeTable);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) list += i + 1 == count ? " or " : ", ";
    list += kScaleModeTable[i].name;
    list += detail(kScaleModeTable[i]);
  }
  return list;
}

}  // namespace

const char* NameOf(ScaleMode mode) { return kScaleModeTable[RowOf(mode)].name; }

std::optional<ScaleMode> ScaleModeNamed(std::string_view name) {
  for (const ScaleModeRow& row : kScaleModeTable) {
    if (name == row.name) return row.mode;
  }
  return std::nullopt;
}

ScaleMode NextScaleMode(ScaleMode mode) {
  return kScaleModeTable[(RowOf(mode) + 1) % std::size(kScaleModeTable)].mode;
}

std::string ScaleModeChoices() {
  return ListOfModes([](const ScaleModeRow&) { return std::string(); });
}

std::string ScaleModeChoicesWithHelp() {
  return ListOfModes([](const ScaleModeRow& row) { return std::string(" (") + row.help + ")"; });
}

ScreenRect PictureRectOf(ScaleMode mode, int windowWidth, int windowHeight, PictureSize size) {
  if (windowWidth <= 0 || windowHeight <= 0 || size.width <= 0 || size.height <= 0) return {};
  return kScaleModeTable[RowOf(mode)].place(windowWidth, windowHeight, size);
}

}  // namespace tipsnake
