/*
 * Works out where a picture goes in a window and how its pixels are stretched to that place. The
 * placement functions give a centred rectangle, or an empty one when nothing fits; its sides give
 * the pre-scale, and side and pre-scale together give the taps. No state is kept, so taps must be
 * made again when either size changes.
 */
#include "monitor/present_geometry.h"

#include <algorithm>
#include <cmath>

namespace tipsnake {

ScreenRect LargestOfShape(int windowWidth, int windowHeight, long across, long down) {
  if (windowWidth <= 0 || windowHeight <= 0 || across <= 0 || down <= 0) return {};
  ScreenRect r;
  // Cross-multiplying compares the two shapes without fractions. For 4:3 in 1920 by 1080, 5760 >=
  // 4320, so the height is 1080, the width (4320 + 1) / 3 = 1440 and x is 240.
  if (static_cast<long>(windowWidth) * down >= static_cast<long>(windowHeight) * across) {
    // As tall as the window, unless the window is narrower than that.
    r.height = windowHeight;
    r.width = std::max(1, static_cast<int>((static_cast<long>(windowHeight) * across + down / 2) / down));
    r.width = std::min(r.width, windowWidth);
  } else {
    r.width = windowWidth;
    r.height = std::max(1, static_cast<int>((static_cast<long>(windowWidth) * down + across / 2) / across));
    r.height = std::min(r.height, windowHeight);
  }
  r.x = (windowWidth - r.width) / 2;
  r.y = (windowHeight - r.height) / 2;
  return r;
}

ScreenRect LargestMultipleOf(int windowWidth, int windowHeight, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const int times = std::min(windowWidth / width, windowHeight / height);
  if (times < 1) return {};
  ScreenRect r{0, 0, width * times, height * times};
  r.x = (windowWidth - r.width) / 2;
  r.y = (windowHeight - r.height) / 2;
  return r;
}

ScreenRect LetterboxOf(int windowWidth, int windowHeight) { return LargestOfShape(windowWidth, windowHeight, 4, 3); }

PreScale PreScaleFor(const ScreenRect& destination, PictureSize size) {
  static constexpr int kLargest = 8;  // beyond this the edges are already finer than a window pixel
  auto factor = [](int destinationSize, int sourceSize) {
    if (sourceSize <= 0) return 1;
    // Rounds up, so below the cap the smooth step never has to enlarge: 1440 from 320 gives 5, not
    // 4.
    return std::clamp((destinationSize + sourceSize - 1) / sourceSize, 1, kLargest);
  };
  return {factor(destination.width, size.width), factor(destination.height, size.height)};
}

ScaleTaps SharpScaleTaps(int sourceSize, int destinationSize, int preScale) {
  ScaleTaps taps;
  taps.first.resize(static_cast<std::size_t>(std::max(destinationSize, 0)));
  taps.weight.resize(taps.first.size());
  const int scaledSize = sourceSize * preScale;
  for (int d = 0; d < destinationSize; ++d) {
    // The centre of destination pixel d on the pre-scaled picture, as linear filtering samples it.
    const double at = (d + 0.5) * scaledSize / destinationSize - 0.5;
    const double left = std::floor(at);
    int k0 = static_cast<int>(left);
    double t = at - left;
    // Beyond the first or last centre there is no neighbour to blend with, so the edge pixel is
    // used alone.
    if (k0 < 0) k0 = 0, t = 0;
    if (k0 >= scaledSize - 1) k0 = scaledSize - 1, t = 0;
    // The two samples fall in different source pixels only at the last copy of one. For 320 to
    // 1440 at pre-scale 5, d = 4 lands on 4.5, so s0 = 0, s1 = 1 and the weight is 128; d = 3
    // stays inside pixel 0 and gets 0.
    const int s0 = k0 / preScale, s1 = std::min(k0 + 1, scaledSize - 1) / preScale;
    taps.first[static_cast<std::size_t>(d)] = static_cast<std::uint16_t>(s0);
    taps.weight[static_cast<std::size_t>(d)] =
        s1 == s0 ? 0 : static_cast<std::uint16_t>(std::lround(t * 256.0));
  }
  for (std::size_t d = 0; d < taps.first.size(); ++d) {
    const std::uint16_t source = taps.first[d], weight = taps.weight[d];
    // Only unblended pixels are merged; a blended one stays a run of its own.
    if (weight == 0 && !taps.runs.empty() && taps.runs.back().weight == 0 && taps.runs.back().source == source) {
      ++taps.runs.back().copies;
    } else {
      taps.runs.push_back(ScaleRun{source, 1, weight});
    }
  }
  if (static_cast<int>(taps.runs.size()) == sourceSize && destinationSize % sourceSize == 0) {
    const bool uniform = std::all_of(taps.runs.begin(), taps.runs.end(), [&](const ScaleRun& run) {
      return run.weight == 0 && run.copies == destinationSize / sourceSize;
    });
    if (uniform) taps.uniformCopies = destinationSize / sourceSize;
  }
  const std::size_t size = taps.first.size();
  taps.nextStartsAtBlended = true;
  for (std::size_t d = 0; d < size && taps.nextStartsAtBlended; ++d) {
    // A blended last pixel has no next one, so it makes this false too.
    taps.nextStartsAtBlended = taps.weight[d] == 0 || (d + 1 < size && taps.first[d + 1] == taps.first[d] + 1);
  }
  if (taps.uniformCopies == 0 && 2 * taps.runs.size() > size) {
    taps.byteWeights.resize(4 * size);
    for (std::size_t i = 0; i < taps.byteWeights.size(); ++i) taps.byteWeights[i] = taps.weight[i / 4];
  }
  return taps;
}

}  // namespace tipsnake
