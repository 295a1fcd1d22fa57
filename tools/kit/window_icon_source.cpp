// The window's own icon as a C++ source, compiled into the window backend: the desktop icon of
// kWindowIconSize, its pixels as bytes of red, green, blue and alpha.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "data_set.h"
#include "icons.h"

namespace tipsnake::kit {

void WindowIconSourceCommand(const std::filesystem::path& file) {
  const std::vector<RgbaImage> icons = DrawIcons();
  const auto icon = std::find_if(icons.begin(), icons.end(), [](const RgbaImage& i) { return i.width == kWindowIconSize; });
  if (icon == icons.end()) throw KitError("no icon of " + std::to_string(kWindowIconSize) + " pixels is drawn");
  std::string text =
      "// Written by tipsnake-kit window-icon from the desktop icon; not to be edited.\n"
      "#include \"backends/sdl/window/window_icon.h\"\n\n"
      "namespace tipsnake {\n\nnamespace {\n\nconstexpr std::uint8_t kRgba[] = {";
  char number[8];
  for (std::size_t i = 0; i < icon->rgba.size(); ++i) {
    std::snprintf(number, sizeof number, "%u,", static_cast<unsigned>(icon->rgba[i]));
    if (i % 24 == 0) text += "\n    ";
    text += number;
  }
  text += "\n};\n\n}  // namespace\n\nWindowIconPixels WindowIcon() { return {" + std::to_string(icon->width) + ", " +
          std::to_string(icon->height) + ", kRgba}; }\n\n}  // namespace tipsnake\n";
  // Written beside and renamed, so an interrupted build leaves no half a source behind.
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    out << text;
    if (!out.flush()) throw KitError("cannot write " + part.string());
  }
  std::filesystem::rename(part, file);
}

}  // namespace tipsnake::kit
