#pragma once
#include <string>
#include <string_view>

namespace tipsnake::hall {

// A name as the game draws it: each byte of code page 437 as the character it shows, in UTF-8
// (0 becomes a space, 1 the smiling face and so on).
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace tipsnake::hall
