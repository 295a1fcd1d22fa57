// tipsnake-bench-retrace: loops on WaitRetrace with the desktop machine's real clock and reports
// the retrace rate against the VGA's 70.086 Hz, and how late the waits woke up.
//   tipsnake-bench-retrace [--seconds N] [--window]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backends/sdl/desktop_host.h"
#include "dos/machine.h"
#include "graphics/vga_primitives.h"

// Each pass of the timing loop waits for a retrace, then reads the machine's own clock for the
// wake-up's delay, while the steady clock alone decides the run's length and gives the rate. Host
// and machine are set up before timing, and the figures are printed only after the host has shut
// down.
int main(int argc, char** argv) {
  double seconds = 30;
  bool window = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::stod(argv[++i]);
    if (std::strcmp(argv[i], "--window") == 0) window = true;
  }
  tipsnake::DesktopHost host;
  tipsnake::Machine machine(host, ".");
  if (window) tipsnake::SetVideoMode(machine, 0x13);
  const double expected = static_cast<double>(tipsnake::kTicksPerSecond) / tipsnake::kTicksPerFrame;
  std::vector<double> lateness;  // microseconds between the retrace's start and the wake-up
  // This uncounted wait lines the start up with a retrace, so the first counted frame is a whole
  // one.
  tipsnake::WaitRetrace(machine);
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t frames = 0;
  for (;;) {
    tipsnake::WaitRetrace(machine);
    const tipsnake::Ticks now = machine.Now();
    ++frames;
    // The remainder stays below one frame: a wake-up a full frame late reads as punctual here and
    // shows only as a lower rate.
    lateness.push_back(static_cast<double>(now % tipsnake::kTicksPerFrame) * 1e6 / tipsnake::kTicksPerSecond);
    // Tested after the sample is stored, so even zero seconds leaves one entry for the
    // percentiles.
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds) break;
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = static_cast<double>(frames) / elapsed;
  std::sort(lateness.begin(), lateness.end());
  // Needs sorted, non-empty data; the index rounds down, so 2102 samples give 1050 for the median.
  auto at = [&](double q) { return lateness[static_cast<std::size_t>(q * static_cast<double>(lateness.size() - 1))]; };
  if (window) tipsnake::SetVideoMode(machine, 3);
  host.Shutdown();
  std::printf("%s: %llu retraces in %.3f s = %.4f Hz (VGA %.4f Hz, off by %+.4f %%)\n", window ? "window" : "text mode",
              static_cast<unsigned long long>(frames), elapsed, rate, expected, 100.0 * (rate - expected) / expected);
  std::printf("wake-up after the retrace began: median %.0f us, 99th percentile %.0f us, worst %.0f us\n", at(0.5),
              at(0.99), lateness.back());
  return 0;
}
