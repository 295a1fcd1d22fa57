#pragma once
#include <string>
#include <string_view>

namespace tipsnake::session {

// A game's promille as a session file has it: the shortest text that reads back as the same
// double, fixed or with an exponent, whichever is shorter (fixed on a tie), as std::to_chars
// writes a double. Written out by hand because not every C++ library has to_chars for doubles
// (the browser build's does not).
std::string PromilleText(double promille);

// Whether `word` is a number as std::from_chars reads a double: an optional minus, digits with
// an optional point (digits on at least one side of it), an optional exponent, within a double's
// range; or inf, infinity, nan in any case.
bool IsPromilleText(std::string_view word);

}  // namespace tipsnake::session
