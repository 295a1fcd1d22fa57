/*
 * Turns a few path points into a shaded snake. CentreLine smooths the path into closely spaced
 * samples running from tail to head, each with position, direction, distance and radius. DrawBody
 * uses them to decide which stretch of body lies on top at each pixel and shades it as a round
 * tube. DrawHead then continues from the last sample and covers the open end of the neck. The
 * order of the samples matters throughout, since a higher index means nearer the head and
 * therefore on top.
 */
#include "snake_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace tipsnake::kit {

namespace {

// A minimum: a sample is taken at the first fine point at least this far from the last one.
constexpr double kStep = 0.25;  // pixels between two points of the centre line

struct Sample {
  Point at, along;   // position and unit tangent (pointing to the head)
  double distance;   // from the tip of the tail
  // Stays 0 until the second pass of CentreLine, because it depends on the length of the whole
  // body.
  double radius;
};

// Gives b at t = 0 and c at t = 1, so pieces join at the path points; a and d only set the
// direction there.
Point CatmullRom(const Point& a, const Point& b, const Point& c, const Point& d, double t) {
  const double t2 = t * t, t3 = t2 * t;
  const auto f = [&](double p0, double p1, double p2, double p3) {
    return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
  };
  return {f(a.x, b.x, c.x, d.x), f(a.y, b.y, c.y, d.y)};
}

// The centre line from the tail to the head, evenly spaced.
std::vector<Sample> CentreLine(const std::vector<Point>& headToTail, double radius) {
  // The path comes head first; reversing it makes distances grow from the tail and puts the head's
  // samples last.
  std::vector<Point> points(headToTail.rbegin(), headToTail.rend());
  std::vector<Point> fine;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    // At both ends the missing neighbour is replaced by the end point itself.
    const Point a = points[i == 0 ? 0 : i - 1], b = points[i], c = points[i + 1];
    const Point d = points[std::min(i + 2, points.size() - 1)];
    // Stops short of t = 1, which is the next piece's first point; the very last point is added
    // after the loop.
    for (int k = 0; k < 200; ++k) fine.push_back(CatmullRom(a, b, c, d, k / 200.0));
  }
  fine.push_back(points.back());
  std::vector<Sample> samples;
  // Starting at a full step makes the first piece of the line give a sample at once.
  double travelled = 0.0, sinceLast = kStep;
  for (std::size_t i = 1; i < fine.size(); ++i) {
    const double dx = fine[i].x - fine[i - 1].x, dy = fine[i].y - fine[i - 1].y, length = std::hypot(dx, dy);
    // Doubled points have no direction, and the division for the tangent would fail.
    if (length == 0.0) continue;
    sinceLast += length;
    travelled += length;
    if (sinceLast >= kStep) {
      samples.push_back({fine[i], {dx / length, dy / length}, travelled, 0.0});
      sinceLast = 0.0;
    }
  }
  for (Sample& s : samples) {
    const double u = s.distance / travelled;  // 0 at the tail, 1 at the head
    const double swell = std::clamp(u / 0.55, 0.0, 1.0);
    // For radius 10 the tail starts near 1.8, reaches 10 at 55% of the length, and drops to 9 over
    // the last 7% to form a neck.
    s.radius = radius * (0.18 + 0.82 * std::sin(swell * std::numbers::pi / 2)) * (u > 0.93 ? 0.9 : 1.0);
  }
  return samples;
}

// Light from the top left, a little from the front.
double Lit(double nx, double ny, double nz) {
  // nz points to the viewer and y runs down the screen, so negative ny faces up. A surface facing
  // the viewer gets about 0.67; one facing the light slightly exceeds 1.
  constexpr double lx = -0.45, ly = -0.6, lz = 0.66;
  const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
  const double shine = std::pow(std::max(0.0, nx * -0.3 + ny * -0.4 + nz * 0.87), 24);
  return 0.12 + 0.8 * diffuse + 0.5 * shine;
}

void DrawBody(Canvas& canvas, const std::vector<Sample>& samples, const SnakeLook& look) {
  const int width = canvas.width(), height = canvas.height();
  // Holds a sample index per pixel, -1 where there is no body. Overlaps must be settled before
  // shading, or outlines of lower coils would show through upper ones.
  std::vector<int> top(static_cast<std::size_t>(width * height), -1);
  // Which part of the body lies on top at each pixel (outline included): the latest one.
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    // The extra pixel is the outline's width.
    const double reach = s.radius + 1.0;
    for (int y = static_cast<int>(s.at.y - reach) - 1; y <= static_cast<int>(s.at.y + reach) + 1; ++y)
      for (int x = static_cast<int>(s.at.x - reach) - 1; x <= static_cast<int>(s.at.x + reach) + 1; ++x)
        if (canvas.Inside(x, y) && std::hypot(x + 0.5 - s.at.x, y + 0.5 - s.at.y) <= reach)
          top[static_cast<std::size_t>(y * width + x)] = static_cast<int>(i);
  }
  // How many samples to look back: 96 for a neck radius of 9, at least 22 pixels of body. That
  // spans the tube's width without reaching another coil that passes underneath.
  const int window = static_cast<int>(2.0 * (samples.back().radius + 2.0) / kStep) + 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int k = top[static_cast<std::size_t>(y * width + x)];
      if (k < 0) continue;
      // The nearest point of that part of the body.
      double best = 1e9;
      int nearest = k;
      // Samples after k do not reach this pixel, so the search only goes backwards.
      for (int j = std::max(0, k - window); j <= k; ++j) {
        const Sample& s = samples[static_cast<std::size_t>(j)];
        // Distance from the skin, negative inside. With radius 9, a pixel 9.6 away gives 0.6 and
        // becomes outline.
        const double d = std::hypot(x + 0.5 - s.at.x, y + 0.5 - s.at.y) - s.radius;
        if (d < best) best = d, nearest = j;
      }
      const Sample& s = samples[static_cast<std::size_t>(nearest)];
      if (best > 0.0) {
        canvas.Set(x, y, look.outline);
        continue;
      }
      const double px = x + 0.5 - s.at.x, py = y + 0.5 - s.at.y;
      const double nx = -s.along.y, ny = s.along.x;
      // Clamped, as the root below must not get a negative number.
      const double across = std::clamp((px * nx + py * ny) / s.radius, -1.0, 1.0);  // -1..1 over the body
      const double depth = std::sqrt(1.0 - across * across);
      double light = Lit(across * nx, across * ny, depth);
      // Scales: a diamond grid over the body, dark along its seams.
      const double scale = std::max(2.2, s.radius * 0.7);
      // a and b are constant along two crossing sets of slanted lines; near a whole number of
      // either lies a seam. Both sides count, so fractions 0.05 and 0.95 are seam alike. At radius
      // 10 the lines repeat every 7 pixels.
      const double a = s.distance / scale + across * 1.6, b = s.distance / scale - across * 1.6;
      const double fa = a - std::floor(a), fb = b - std::floor(b);
      const bool seam = std::min({fa, 1 - fa, fb, 1 - fb}) < 0.1 && s.radius > 3.0;
      // Back markings: diamonds along the spine that swell and shrink.
      const double swing = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * s.distance / (s.radius * 2.6));
      // The half width swings between 0 and 0.5, once per 26 pixels at radius 10. Very thin parts
      // near the tail get neither markings nor seams.
      const bool marking = std::abs(across + 0.15) < 0.5 * swing && s.radius > 2.5;
      if (seam) light -= 0.22;
      canvas.Set(x, y, marking ? look.markings.Pick(light, x, y) : look.body.Pick(light, x, y));
    }
}

void DrawHead(Canvas& canvas, const Sample& neck, double radius, const SnakeLook& look) {
  const Point f = neck.along, side = {-f.y, f.x};
  // Pushed forward by less than the head's half length: at radius 9 it is 8.1 against 13.95, so
  // the back of the head overlaps the neck.
  const Point centre = {neck.at.x + f.x * radius * 0.9, neck.at.y + f.y * radius * 0.9};
  const double length = radius * 1.55, widthHalf = radius * 1.25;
  // Into head units: along the head and across it, each 1 at the edge of the plain ellipse.
  const auto local = [&](double x, double y) {
    const double dx = x - centre.x, dy = y - centre.y;
    return Point{(dx * f.x + dy * f.y) / length, (dx * side.x + dy * side.y) / widthHalf};
  };
  const auto inside = [&](double x, double y, double grow) {
    const Point p = local(x, y);
    const double snout = p.x > 0 ? 1.0 + 0.25 * p.x : 1.0;  // a broader snout
    return p.x * p.x + (p.y * snout) * (p.y * snout) <= grow;
  };
  // The forked tongue, flicking out of the snout.
  const Point tip = {centre.x + f.x * length * 1.02, centre.y + f.y * length * 1.02};
  // Drawn before the head, whose outline hides the root. At radius 9 it is 12.6 long and splits
  // after 8.1.
  for (double t = 0.0; t <= radius * 1.4; t += 0.3) {
    const Point p = {tip.x + f.x * t, tip.y + f.y * t};
    canvas.Set(static_cast<int>(p.x), static_cast<int>(p.y), look.tongue);
    canvas.Set(static_cast<int>(p.x + side.x * 0.7), static_cast<int>(p.y + side.y * 0.7), look.tongue);
    if (t > radius * 0.9) {
      const double fork = (t - radius * 0.9) * 0.9;
      canvas.Set(static_cast<int>(p.x + side.x * fork), static_cast<int>(p.y + side.y * fork), look.tongue);
      canvas.Set(static_cast<int>(p.x - side.x * fork), static_cast<int>(p.y - side.y * fork), look.tongue);
    }
  }
  // The limit applies to squared distance: at radius 9 it is 1.24, about 11% larger each way,
  // which leaves a rim of roughly 1.5 pixels once the head is filled over it.
  canvas.FillShape([&](double x, double y) { return inside(x, y, 1.0 + 2.2 / radius); }, [&](int, int) { return look.outline; });
  canvas.FillShape([&](double x, double y) { return inside(x, y, 1.0); },
                   [&](int x, int y) {
                     const Point p = local(x + 0.5, y + 0.5);
                     const double z = std::sqrt(std::max(0.0, 1.0 - p.x * p.x - p.y * p.y));
                     // Turns the normal from head units back to screen directions, so the light
                     // stays at the top left whichever way the head points.
                     const double nx = p.x * f.x + p.y * side.x, ny = p.x * f.y + p.y * side.y;
                     return look.body.Pick(Lit(nx * 0.8, ny * 0.8, z) + 0.05, x, y);
                   });
  // Seen from the side, a little from above: both eyes on the upper half of the head, sleepy
  // lids half down; a smile and a rosy cheek below.
  const Point up = side.y <= 0 ? side : Point{-side.x, -side.y};
  const auto at = [&](double forward, double upward) {
    return Point{centre.x + f.x * length * forward + up.x * widthHalf * upward,
                 centre.y + f.y * length * forward + up.y * widthHalf * upward};
  };
  for (const auto& [forward, upward, size] : {std::tuple{0.05, 0.38, 1.0}, std::tuple{0.5, 0.42, 0.8}}) {
    const Point eye = at(forward, upward);
    const double r = radius * 0.42 * size;
    canvas.FillEllipse(eye.x, eye.y, r + 1.0, r + 1.0, look.outline);
    canvas.FillEllipse(eye.x, eye.y, r, r, look.eyeWhite);
    // Shifted forward and slightly down, so the lid leaves most of the pupil visible.
    canvas.FillEllipse(eye.x + f.x * r * 0.35, eye.y + f.y * r * 0.35 + r * 0.25, r * 0.45, r * 0.5, look.pupil);
    // The lid: the upper part of the eye in the body's colour, with a dark edge.
    canvas.FillShape([&](double x, double y) { return std::hypot(x - eye.x, y - eye.y) <= r + 0.3 && y < eye.y - r * 0.05; },
                     [&](int x, int y) { return look.body.Pick(0.6 - (eye.y - y) / (3 * r), x, y); });
    canvas.FillRect(static_cast<int>(eye.x - r), static_cast<int>(eye.y - r * 0.05), static_cast<int>(eye.x + r),
                    static_cast<int>(eye.y - r * 0.05), look.outline);
  }
  for (double t = 0.0; t <= 1.0; t += 0.02) {
    // Runs back from the snout, dips to -0.4 and ends near -0.3, which curls the corner of the
    // mouth up.
    const Point p = at(0.95 - 0.6 * t, -0.15 - 0.25 * std::sin(t * std::numbers::pi * 0.8));
    canvas.Set(static_cast<int>(p.x), static_cast<int>(p.y), look.outline);
  }
  const Point cheek = at(0.3, -0.45);
  // Pixels over the threshold keep the colour already there, so the head's shading shows through
  // the blush; the head must be filled first.
  canvas.FillShape([&](double x, double y) { return std::hypot(x - cheek.x, (y - cheek.y) * 1.4) <= radius * 0.3; },
                   [&](int x, int y) -> std::uint8_t { return DitherThreshold(x, y) < 0.6 ? look.cheek : canvas.At(x, y); });
}

}  // namespace

void DrawSnake(Canvas& canvas, const std::vector<Point>& path, double radius, const SnakeLook& look) {
  const std::vector<Sample> samples = CentreLine(path, radius);
  // A path with a single point gives no samples, and the head needs a last one to attach to.
  if (samples.size() < 2) return;
  DrawBody(canvas, samples, look);
  DrawHead(canvas, samples.back(), samples.back().radius, look);
}

}  // namespace tipsnake::kit
