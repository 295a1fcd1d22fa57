#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tipsnake {

// DOS's file names have no case: ZUVURI.GFX, zuvuri.gfx and Zuvuri.Gfx name one file. A folder on
// Linux may hold files whose names differ only in case; of those, the one spelled as asked wins,
// else the first in byte order (so the choice is the same on every run), and the others are
// ignored.
struct DosNameMatch {
  // The name in the folder that the asked-for name finds; the name as asked when none does (a
  // new file gets the program's spelling).
  std::string found;
  // The other names of the folder that differ from it only in case, in byte order.
  std::vector<std::string> ignored;
};

// Whether two names are the same for DOS: equal but for the case of the letters A to Z.
bool SameDosName(std::string_view a, std::string_view b);

// The file of `folder` that `name` finds. A folder that cannot be read finds nothing.
DosNameMatch FindDosName(const std::filesystem::path& folder, std::string_view name);
// The path of that file in `folder`.
std::filesystem::path DosPathOf(const std::filesystem::path& folder, std::string_view name);

// The line that says which of several names was used: "ZUVURI.GFX and zuvuri.gfx in FOLDER are
// one name for DOS: used zuvuri.gfx, ignored ZUVURI.GFX".
std::string DosNameChoiceLine(const std::filesystem::path& folder, const DosNameMatch& match);

}  // namespace tipsnake
