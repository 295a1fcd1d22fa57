// speakers-check RECORDING RATE [CHANNELS]: what reached the speakers in a whole game, checked
// effect by effect. RECORDING is float samples at RATE, mono or of CHANNELS channels of which the
// first is checked (SDL's disk driver, or a sound server's monitor recorded with parecord). Each sound in it must be one of our data set's six effects, as the
// card's DAC plays it: it starts and ends within 0.02 of silence, no sample is outside full scale,
// nothing sounds between effects, a whole effect lasts its byte count at the card's rate (within
// 1 %) and has its shape (correlation above 0.95), an effect cut by the next joins it without a
// step larger than the two sounds' own, and no gap of 2 ms or more opens inside an effect.
// Prints a line for each effect found and exits 1 when any check fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sounds.h"

namespace {

constexpr double kCardRate = 12500;
constexpr float kNearSilence = 0.02f;

struct Effect {
  int slot = 0;
  std::vector<float> levels;  // at the recording's rate
  std::size_t firstLoud = 0;
  float largestStep = 0;
};

std::vector<float> LevelsAt(const std::vector<std::uint8_t>& bytes, int rate) {
  std::vector<float> levels;
  const double step = kCardRate / rate;
  for (double t = 0; t < static_cast<double>(bytes.size() - 1); t += step) {
    const auto i = static_cast<std::size_t>(t);
    const double f = t - static_cast<double>(i);
    const double a = (bytes[i] - 128.0) / 128.0, b = (bytes[i + 1] - 128.0) / 128.0;
    levels.push_back(static_cast<float>(a + (b - a) * f));
  }
  return levels;
}

float LargestStep(const std::vector<float>& x, std::size_t from, std::size_t to) {
  float largest = 0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, x.size()); ++i) {
    largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
  }
  return largest;
}

// The correlation of x from `at` with e[from, from + n); 1 when both are silent there.
double Correlation(const std::vector<float>& x, std::size_t at, const std::vector<float>& e, std::size_t from,
                   std::size_t n) {
  double xy = 0, xx = 0, ee = 0;
  for (std::size_t j = 0; j < n && from + j < e.size() && at + j < x.size(); ++j) {
    xy += x[at + j] * e[from + j];
    xx += x[at + j] * x[at + j];
    ee += e[from + j] * e[from + j];
  }
  if (ee < 1e-4 && xx < 1e-4) return 1.0;
  return xx > 0 && ee > 0 ? xy / std::sqrt(xx * ee) : 0.0;
}

class Checker {
 public:
  Checker(std::vector<float> x, int rate) : x_(std::move(x)), rate_(rate) {
    const auto sounds = tipsnake::kit::BuildSounds();
    for (std::size_t i = 0; i < sounds.size(); ++i) {
      Effect e;
      e.slot = static_cast<int>(i) + 1;
      e.levels = LevelsAt(sounds[i], rate);
      while (e.firstLoud < e.levels.size() && std::fabs(e.levels[e.firstLoud]) <= 0.01f) ++e.firstLoud;
      e.largestStep = LargestStep(e.levels, 0, e.levels.size());
      effects_.push_back(std::move(e));
    }
  }

  int Run() {
    for (std::size_t i = 0; i < x_.size(); ++i) {
      if (!(x_[i] >= -1.0f && x_[i] <= 1.0f)) Fail(i, "a sample outside full scale: " + std::to_string(x_[i]));
    }
    std::size_t p = NextLoud(0);
    const Effect* previous = nullptr;
    std::size_t previousEnd = 0;
    while (p < x_.size()) {
      std::size_t start = 0;
      const Effect* e = Identify(p, previousEnd, &start);
      if (!e) {
        Fail(p, "a sound that is none of the effects (a burst, or an effect broken off)");
        p = NextLoud(p + Samples(20));
        continue;
      }
      if (previous && start < previousEnd + Samples(2)) {
        // The next effect cut in: the join may not step further than the two sounds do.
        const float own = std::max(previous->largestStep, e->largestStep);
        const float step = LargestStep(x_, start - std::min<std::size_t>(start, Samples(3)), start + Samples(3));
        if (step > own * 1.2f + 0.01f) Fail(start, "the cut steps by " + std::to_string(step));
      }
      const std::size_t end = std::max(Follow(*e, start), p + 1);
      const std::size_t length = end - start;
      if (length + Samples(1) >= e->levels.size()) {
        Whole(*e, start);
      } else {
        std::printf("%8.3f s  effect %d cut after %.1f ms\n", Seconds(start), e->slot, 1000.0 * length / rate_);
      }
      previous = e;
      previousEnd = end;
      p = NextLoud(end);
      if (p > end + Samples(2)) previous = nullptr;  // silence between: no cut to check
    }
    std::printf("%d effects, %d checks failed\n", found_, failed_);
    return failed_ == 0 && found_ > 0 ? 0 : 1;
  }

 private:
  std::size_t Samples(double milliseconds) const { return static_cast<std::size_t>(milliseconds * rate_ / 1000.0); }
  double Seconds(std::size_t i) const { return static_cast<double>(i) / rate_; }
  void Fail(std::size_t at, const std::string& what) {
    ++failed_;
    std::printf("%8.3f s  FAIL: %s\n", Seconds(at), what.c_str());
  }
  std::size_t NextLoud(std::size_t from) const {
    while (from < x_.size() && std::fabs(x_[from]) <= kNearSilence) ++from;
    return from;
  }

  // The effect whose first 20 ms of sound the sound from p has, and where it starts (never
  // before `notBefore`, the end of the effect before).
  const Effect* Identify(std::size_t p, std::size_t notBefore, std::size_t* start) {
    const Effect* best = nullptr;
    double bestCorrelation = 0.95;
    for (const Effect& e : effects_) {
      const std::size_t n = std::min(e.levels.size() - e.firstLoud, Samples(20));
      for (std::size_t loud = p > Samples(2) ? p - Samples(2) : 0; loud <= p + Samples(2); ++loud) {
        if (loud < e.firstLoud || loud - e.firstLoud < notBefore) continue;
        const double c = Correlation(x_, loud, e.levels, e.firstLoud, n);
        if (c > bestCorrelation) bestCorrelation = c, best = &e, *start = loud - e.firstLoud;
      }
    }
    if (best) ++found_;
    return best;
  }

  // How far the sound from `start` keeps the effect's shape, 5 ms at a time; a gap of 2 ms or
  // more (the output's silence where the effect sounds) is reported where it opens.
  std::size_t Follow(const Effect& e, std::size_t start) {
    const std::size_t window = Samples(5);
    std::size_t j = 0, silentRun = 0;
    for (; j < e.levels.size() && start + j < x_.size(); ++j) {
      // The output's exact silence (what a sound server plays when the stream runs dry) for 2 ms
      // where the effect sounds.
      silentRun = std::fabs(x_[start + j]) < 1e-6f ? silentRun + 1 : 0;
      if (silentRun == Samples(2)) {
        float sounding = 0;
        for (std::size_t k = j + 1 - silentRun; k <= j; ++k) sounding = std::max(sounding, std::fabs(e.levels[k]));
        if (sounding > 0.05f) Fail(start + j + 1 - silentRun, "a gap of 2 ms or more in effect " + std::to_string(e.slot));
      }
      if ((j + 1) % window == 0) {
        const std::size_t from = j + 1 - window;
        if (Correlation(x_, start + from, e.levels, from, window) < 0.8) return start + from;
      }
    }
    return start + j;
  }

  void Whole(const Effect& e, std::size_t start) {
    const double c = Correlation(x_, start, e.levels, 0, e.levels.size());
    const std::size_t end = start + e.levels.size();
    // Its sounding span against the effect's own.
    std::size_t last = std::min(end + Samples(2), x_.size());
    while (last > start && std::fabs(x_[last - 1]) <= kNearSilence) --last;
    std::size_t ownLast = e.levels.size();
    while (ownLast > 0 && std::fabs(e.levels[ownLast - 1]) <= kNearSilence) --ownLast;
    const double span = static_cast<double>(last - start), ownSpan = static_cast<double>(ownLast);
    std::printf("%8.3f s  effect %d whole, %.1f ms (its own %.1f ms), correlation %.3f\n", Seconds(start), e.slot,
                1000.0 * span / rate_, 1000.0 * ownSpan / rate_, c);
    if (c < 0.95) Fail(start, "the effect's shape is not its own");
    if (std::fabs(span - ownSpan) > ownSpan * 0.01 + Samples(0.5)) Fail(start, "the effect's length is not its own");
    if (std::fabs(x_[start]) > kNearSilence) Fail(start, "the effect starts away from silence");
    if (end < x_.size() && std::fabs(x_[end]) > kNearSilence && NextLoud(end) != end) {
      Fail(end, "the effect ends away from silence");
    }
  }

  std::vector<float> x_;
  int rate_;
  std::vector<Effect> effects_;
  int found_ = 0, failed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: speakers-check RECORDING RATE [CHANNELS]\n");
    return 2;
  }
  const long channels = argc == 4 ? std::atol(argv[3]) : 1;
  if (channels < 1 || channels > 8) {
    std::fprintf(stderr, "speakers-check: CHANNELS is 1 to 8, not %s\n", argv[3]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "speakers-check: cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<float> x;
  std::vector<float> frame(static_cast<std::size_t>(channels));
  while (in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size() * sizeof(float)))) {
    x.push_back(frame[0]);
  }
  return Checker(std::move(x), std::atoi(argv[2])).Run();
}
