#include "dos/format_fixed.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace tipsnake {

std::string FormatFixed(double x, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (width < 0) width = 0;
  if (!std::isfinite(x)) x = 0.0;
  // Round halves away from zero at the last decimal, then print.
  // A number so large that scaling it overflows has no decimals left to round: it is printed as
  // it is, so the text still reads back as the same number (and never as "inf").
  const double scale = std::pow(10.0, decimals);
  double rounded = std::isfinite(x * scale) ? std::round(x * scale) / scale : x;
  if (rounded == 0.0) rounded = 0.0;  // no "-0.00"
  std::vector<char> text(static_cast<std::size_t>(width) + static_cast<std::size_t>(decimals) + 400);
  const int written = std::snprintf(text.data(), text.size(), "%*.*f", width, decimals, rounded);
  return std::string(text.data(), written > 0 ? static_cast<std::size_t>(written) : 0);
}

}  // namespace tipsnake
