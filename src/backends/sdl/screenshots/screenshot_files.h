#pragma once
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace tipsnake {

// What decides the folder screenshots go to: the home folder, the XDG config folder (where
// user-dirs.dirs names the user's folders) and what `xdg-user-dir PICTURES` answered, each
// missing when unset or unknown.
struct PicturesFolderSources {
  std::optional<std::filesystem::path> home;
  std::optional<std::filesystem::path> configHome;  // $XDG_CONFIG_HOME; unset: ~/.config
  std::optional<std::string> xdgUserDirAnswer;
};

// The pictures folder: the one xdg-user-dir names, when it is an existing folder other than the
// home folder itself (its answer when no pictures folder is set up); else XDG_PICTURES_DIR of
// user-dirs.dirs, "$HOME/..." or an absolute path; else ~/Pictures. nullopt when none can be
// told (no home folder, and xdg-user-dir named none). The folder need not exist yet.
std::optional<std::filesystem::path> PicturesFolderOf(const PicturesFolderSources& sources);

// The sources of this process: $HOME (or the user's entry in the password file), $XDG_CONFIG_HOME,
// and the answer of xdg-user-dir when that program is installed (run without a shell).
PicturesFolderSources PicturesFolderSourcesOfThisProcess();

// The two files of one screenshot.
struct ScreenshotPaths {
  std::filesystem::path picture;  // the picture in its palette
  std::filesystem::path scaled;   // the copy as large as the window shows it
};

// Names by the local time, tipsnake-YYYY-MM-DD-HH-MM-SS.png and ...-scaled.png, with -2, -3, ...
// before the extension when either name is taken in `folder`. nullopt when a thousand are.
std::optional<ScreenshotPaths> NewScreenshotPaths(const std::filesystem::path& folder, const std::tm& localTime);

}  // namespace tipsnake
