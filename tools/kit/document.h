#pragma once
#include <string>

namespace tipsnake::kit {

// The manual that the game shows with /H: plain text with CR LF line ends.
std::string BuildDocument();

}  // namespace tipsnake::kit
