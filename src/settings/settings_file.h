#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/desktop_settings.h"

namespace tipsnake {

// Where the settings file is: $XDG_CONFIG_HOME/tipsnake/settings, or ~/.config/tipsnake/settings
// when XDG_CONFIG_HOME is unset, empty or not an absolute path (as the XDG base directories
// say). Empty when neither gives a place (no absolute HOME either). The two values are the
// environment's (null when unset), so the choice can be tested without changing it.
std::filesystem::path SettingsFileOf(const char* xdgConfigHome, const char* home);

// Nothing larger is read: a settings file is a few lines, and a huge one is not ours.
inline constexpr std::size_t kLargestSettingsFile = 64 * 1024;

// The settings as the file holds them, and what was wrong with it, each a line to show the
// player ("PATH:LINE: why; the line is ignored"). A missing file is no problem (the first run);
// a folder or another kind of file in its place, an unreadable or a huge file are ignored whole,
// with one line. At most a few damaged lines are named, then how many more there were.
struct SettingsRead {
  DesktopSettings settings;
  std::vector<std::string> problems;
};
SettingsRead ReadSettingsFile(const std::filesystem::path& file);

// Writes the file so it is at every moment either the old one or the new one, whole: the text
// goes to a temporary file beside it, which is renamed over it; the folder is made when it is
// missing. False, with the reason in `error`, when that cannot be done.
bool WriteSettingsFile(const std::filesystem::path& file, const DesktopSettings& settings, std::string* error);

}  // namespace tipsnake
