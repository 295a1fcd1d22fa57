#pragma once
#include <optional>
#include <string>
#include <vector>

#include "monitor/scale_modes.h"

namespace tipsnake {

// The page's program's arguments (its address's ?args=): the window's options that have a
// meaning in the page, `--sound-card N` (the answer to the sound card's question) and `--scale
// MODE` (how the page fills its picture area; the page itself applies it), and the game's own
// arguments (/H), passed on as they are.
struct WebArguments {
  std::vector<std::string> gameArguments;
  std::optional<std::string> soundCard;
  std::optional<ScaleMode> scale;
  // Not empty when the arguments cannot be used: what is wrong, in one line.
  std::string error;
};

WebArguments ParseWebArguments(const std::vector<std::string>& arguments);

}  // namespace tipsnake
