// The sound effects, made from a few simple instruments: a gulp (a bubble whose pitch jumps
// up as it closes, over a soft throat thump), chewing (bursts of filtered noise), a bell and a
// brass-like voice for the game-over fall. The tables below say when each part plays.
#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "canvas.h"

namespace tipsnake::kit {

namespace {

constexpr double kRate = kSoundSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::size_t SampleAt(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

// A two-pole resonant band-pass filter (the classic biquad), for noise with a colour.
class BandPass {
 public:
  BandPass(double centre, double q) {
    const double w = kTwoPi * centre / kRate, alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2.0 * std::cos(w) / a0;
    a2_ = (1.0 - alpha) / a0;
  }
  double Step(double x) {
    const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One swallow: a short thump of low noise, then the bubble that gives the "lp".
struct Gulp {
  double start;        // seconds
  double pitchFrom;    // Hz at the start of the bubble
  double pitchTo;      // Hz when it closes
  double length;       // seconds of the bubble
  double loudness;
};

void AddGulp(Signal& signal, const Gulp& gulp, TextureRandom& random) {
  const std::size_t first = SampleAt(gulp.start);
  // The throat thump: low noise, 40 ms.
  BandPass throat(180.0, 1.2);
  for (std::size_t i = 0; i < SampleAt(0.04) && first + i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double envelope = std::sin(std::numbers::pi * t / 0.04);
    signal[first + i] += 2.2 * gulp.loudness * envelope * throat.Step(random.Unit() * 2.0 - 1.0);
  }
  // The bubble: a sine that rises as it decays, with a touch of its octave.
  const std::size_t bubbleStart = first + SampleAt(0.025);
  double phase = 0.0;
  const std::size_t length = SampleAt(gulp.length);
  for (std::size_t i = 0; i < length && bubbleStart + i < signal.size(); ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(length);
    const double pitch = gulp.pitchFrom * std::pow(gulp.pitchTo / gulp.pitchFrom, u * u);
    phase += kTwoPi * pitch / kRate;
    const double attack = std::min(1.0, u * 12.0);
    const double envelope = attack * std::exp(-3.2 * u) * (1.0 - u);
    signal[bubbleStart + i] += gulp.loudness * envelope * (std::sin(phase) + 0.25 * std::sin(2.0 * phase));
  }
}

// A satisfied "ahh": a falling voice of harmonics shaped by two vowel formants.
void AddSigh(Signal& signal, double start, double length, double loudness) {
  const std::size_t first = SampleAt(start), count = SampleAt(length);
  double phase = 0.0;
  for (std::size_t i = 0; i < count && first + i < signal.size(); ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(count);
    const double pitch = 150.0 - 40.0 * u;
    phase += kTwoPi * pitch / kRate;
    double voice = 0.0;
    for (int h = 1; h * pitch < 4000.0; ++h) {
      const double f = h * pitch;
      const double formant = std::exp(-std::pow((f - 750.0) / 220.0, 2)) + 0.5 * std::exp(-std::pow((f - 1200.0) / 260.0, 2));
      voice += formant * std::sin(h * phase) / std::sqrt(h);
    }
    const double envelope = std::min(1.0, u * 5.0) * std::pow(1.0 - u, 1.5);
    signal[first + i] += loudness * envelope * voice;
  }
}

// One bite of chewing: crunchy noise in two bands with a quick swell.
void AddChew(Signal& signal, double start, double length, double loudness, TextureRandom& random) {
  const std::size_t first = SampleAt(start), count = SampleAt(length);
  BandPass crunch(2300.0, 1.5), body(520.0, 2.0);
  for (std::size_t i = 0; i < count && first + i < signal.size(); ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(count);
    const double envelope = std::pow(std::sin(std::numbers::pi * u), 0.6) * (0.6 + 0.4 * (random.Unit() > 0.85));
    const double noise = random.Unit() * 2.0 - 1.0;
    signal[first + i] += loudness * envelope * (1.6 * crunch.Step(noise) + 1.1 * body.Step(noise));
  }
}

// A bell: inharmonic partials with their own decays.
void AddBell(Signal& signal, double start, double pitch, double length, double loudness) {
  static constexpr double kPartials[][3] = {{1.0, 1.0, 1.0}, {2.76, 0.45, 1.8}, {5.4, 0.25, 3.0}, {8.93, 0.12, 4.5}};
  const std::size_t first = SampleAt(start), count = SampleAt(length);
  for (std::size_t i = 0; i < count && first + i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double strike = std::min(1.0, t / 0.003);
    double value = 0.0;
    for (const auto& p : kPartials) {
      if (pitch * p[0] < 5800.0) value += p[1] * std::sin(kTwoPi * pitch * p[0] * t) * std::exp(-p[2] * 4.0 * t / length);
    }
    signal[first + i] += loudness * strike * value;
  }
}

// A brass-like note: band-limited sawtooth whose brightness follows its loudness ("wah").
struct Note {
  double start, length;    // seconds
  double pitch, slideTo;   // Hz at the start and the end of the note
  double vibrato;          // depth in Hz, from the middle of the note on
};

void AddBrass(Signal& signal, const Note& note, double loudness) {
  const std::size_t first = SampleAt(note.start), count = SampleAt(note.length);
  double phase = 0.0;
  for (std::size_t i = 0; i < count && first + i < signal.size(); ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(count);
    const double t = static_cast<double>(i) / kRate;
    const double pitch = note.pitch * std::pow(note.slideTo / note.pitch, u) +
                         (u > 0.4 ? note.vibrato * std::sin(kTwoPi * 5.5 * t) : 0.0);
    phase += kTwoPi * pitch / kRate;
    const double envelope = std::min(1.0, u * 8.0) * (u < 0.75 ? 1.0 : (1.0 - u) * 4.0);
    const double brightness = 0.35 + 0.65 * std::sin(std::numbers::pi * std::min(1.0, u * 1.6));
    double value = 0.0;
    for (int h = 1; h * pitch < 5000.0 && h <= 14; ++h) value += std::pow(brightness, h - 1) * std::sin(h * phase) / h;
    signal[first + i] += loudness * envelope * value;
  }
}

Signal Silence(int slot) { return Signal(kSoundSlotLengths[static_cast<std::size_t>(slot - 1)], 0.0); }

// Slot 1 (an item of kind 6): three crunchy bites and a hum of pleasure.
Signal Chewing() {
  Signal signal = Silence(1);
  TextureRandom random(0x6B1E);
  static constexpr double kBites[][3] = {{0.02, 0.13, 1.0}, {0.24, 0.12, 0.85}, {0.45, 0.12, 0.9}};
  for (const auto& bite : kBites) AddChew(signal, bite[0], bite[1], bite[2], random);
  AddSigh(signal, 0.6, 0.22, 0.35);
  return signal;
}

// Slot 2 (an item of kind 7): two bright bells going up, steady again.
Signal SteadyChime() {
  Signal signal = Silence(2);
  AddBell(signal, 0.0, 784.0, 0.5, 0.8);
  AddBell(signal, 0.12, 1175.0, 0.38, 0.8);
  return signal;
}

// Slot 3 (the end of a game): four falling notes, the last one sliding down and wobbling.
Signal GameOverFall() {
  Signal signal = Silence(3);
  static constexpr Note kNotes[] = {
      {0.00, 0.20, 233.1, 230.0, 0.0},
      {0.21, 0.20, 220.0, 217.0, 0.0},
      {0.42, 0.20, 207.7, 204.0, 0.0},
      {0.63, 0.34, 196.0, 120.0, 6.0},
  };
  for (const Note& note : kNotes) AddBrass(signal, note, 1.0);
  return signal;
}

// Slots 4, 5 and 6 (items of kinds 1..5): a double gulp, a single gulp, and a long drink
// of three gulps with a satisfied sigh.
Signal Gulps(int slot, std::initializer_list<Gulp> gulps, double sighAt) {
  Signal signal = Silence(slot);
  TextureRandom random(0x9A1F + static_cast<std::uint32_t>(slot));
  for (const Gulp& gulp : gulps) AddGulp(signal, gulp, random);
  if (sighAt > 0.0) AddSigh(signal, sighAt, static_cast<double>(signal.size()) / kRate - sighAt - 0.02, 0.5);
  return signal;
}

}  // namespace

Bytes SignalToBytes(Signal signal, double peak) {
  // Short cosine fades at both ends: the first and last samples are exactly silent.
  const std::size_t fadeIn = std::min<std::size_t>(SampleAt(0.003), signal.size() / 2);
  const std::size_t fadeOut = std::min<std::size_t>(SampleAt(0.02), signal.size() / 2);
  for (std::size_t i = 0; i < fadeIn; ++i) signal[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(fadeIn));
  for (std::size_t i = 0; i < fadeOut; ++i) signal[signal.size() - 1 - i] *=
        0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(fadeOut));
  double loudest = 0.0;
  for (double v : signal) loudest = std::max(loudest, std::abs(v));
  const double scale = loudest > 0.0 ? peak * 127.0 / loudest : 0.0;
  Bytes bytes;
  bytes.reserve(signal.size());
  for (double v : signal) bytes.push_back(static_cast<std::uint8_t>(128 + std::lround(v * scale)));
  return bytes;
}

std::array<Bytes, kSoundSlotCount> BuildSounds() {
  return {
      SignalToBytes(Chewing(), 0.8),
      SignalToBytes(SteadyChime(), 0.75),
      SignalToBytes(GameOverFall(), 0.8),
      SignalToBytes(Gulps(4, {{0.0, 260.0, 720.0, 0.13, 1.0}, {0.22, 240.0, 650.0, 0.14, 0.9}}, 0.0), 0.85),
      SignalToBytes(Gulps(5, {{0.0, 230.0, 640.0, 0.16, 1.0}}, 0.0), 0.85),
      SignalToBytes(Gulps(6, {{0.0, 270.0, 760.0, 0.12, 1.0}, {0.17, 250.0, 700.0, 0.12, 0.9}, {0.34, 240.0, 660.0, 0.13, 0.85}},
                          0.52),
                    0.85),
  };
}

}  // namespace tipsnake::kit
