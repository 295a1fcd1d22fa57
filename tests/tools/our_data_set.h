#pragma once
#include "data_set.h"
#include "kit_commands.h"

namespace tipsnake::testing {

// Our data set, built once for all the rule tests of a test program (it never changes).
inline const kit::DataSet& OurDataSet() {
  static const kit::DataSet data = kit::BuildDataSet();
  return data;
}

inline std::uint8_t PixelOf(const kit::Picture& picture, int x, int y) {
  return picture.pixels[static_cast<std::size_t>(y * 320 + x)];
}

}  // namespace tipsnake::testing
