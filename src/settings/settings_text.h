#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/desktop_settings.h"

namespace tipsnake {

// The settings file's text: one "key = value" a line, spaces around either allowed, empty lines
// and lines starting with '#' for comments:
//   window = WIDTHxHEIGHT      within the window's limits (320x240 to 16384x16384)
//   position = X,Y             the window's top left corner on the desktop
//   fullscreen = yes|no
//   scale = aspect|integer|square
//   gamepad = yes|no
//   hall = URL                 the hall of fame tipsnake-hall sends to and watches from
// A later line for the same key wins.

// The longest hall address taken: a host, a port and a short path.
inline constexpr std::size_t kLongestHallAddress = 200;

// Whether `url` is a hall's address the client can use: http:// or https://, a host name or
// address (an IPv6 one in brackets) with an optional port, and an optional path of plain
// characters; no user, query or fragment, no spaces or control characters, at most
// kLongestHallAddress characters.
bool IsHallAddress(std::string_view url);

// A line that was ignored: its number (from 1) and why, in a few words.
struct SettingsProblem {
  int line = 0;
  std::string what;
};

// Every line that can be used is; a damaged one, an unknown key (a later version's, or a typing
// error) or a value out of range is ignored and listed in `problems`.
DesktopSettings ParseSettings(std::string_view text, std::vector<SettingsProblem>* problems);

// The file's text for `settings`: a comment saying what the file is, then a line for each
// setting that is given.
std::string FormatSettings(const DesktopSettings& settings);

}  // namespace tipsnake
