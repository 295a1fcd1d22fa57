#pragma once
#include <string>

namespace tipsnake {

// x with exactly `decimals` decimals, right-aligned in at least `width` characters; a wider
// number is written in full. A value that rounds to zero is written without a minus sign.
std::string FormatFixed(double x, int width, int decimals);

}  // namespace tipsnake
