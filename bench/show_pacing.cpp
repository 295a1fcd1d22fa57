// tipsnake-bench-pacing: whether two shows keep the pace of the retrace in the real window, one
// line or one frame per retrace, over the whole show. Each present's end is taken on the
// monotonic clock; the gaps between presents are counted in frames of 14.268 ms.
//   tipsnake-bench-pacing --exit               the exit screen: the stein, the dissolve, then (a key
//                                              pressed from outside once it stands still) the wipe
//                                              of 540 lines to black and the switch to text mode
//   tipsnake-bench-pacing --result [SECONDS]   the result screen of a new best result (Hard): the
//                                              flash, then the name entry's orbit for SECONDS
//                                              (default 10), ended by eight letters typed from outside
// Started in a folder with the data files, with DISPLAY set and xdotool installed. The files are
// copied to a fresh folder first, so the high-score file written there is not the folder's own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "backends/sdl/desktop_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "dos/services.h"
#include "graphics/picture_archive.h"
#include "graphics/sprite_set.h"
#include "graphics/vga_primitives.h"
#include "outside_keys.h"
#include "pc/clock.h"
#include "program/program.h"
#include "scores/high_scores.h"
#include "screens/result_screen.h"
#include "shell/exit_screen.h"
#include "shell/start_up.h"
#include "sound/sound_bank.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double kFrameMs =
    1000.0 * static_cast<double>(tipsnake::kTicksPerFrame) / static_cast<double>(tipsnake::kTicksPerSecond);
constexpr int kWipeLines = 540;
constexpr std::uint8_t kLastBannerColour = 68;  // lit just before the name entry starts

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The presents of one stretch of a show, and how evenly they came.
void Report(const char* label, const std::vector<Clock::time_point>& presents) {
  if (presents.size() < 2) {
    std::printf("%s: %zu presents, too few to measure\n", label, presents.size());
    return;
  }
  const double span = Ms(presents.back() - presents.front());
  int gaps[4] = {};  // gaps of about 0, 1, 2 and 3 or more frames
  double shortest = 1e9, longest = 0;
  for (std::size_t i = 1; i < presents.size(); ++i) {
    const double gap = Ms(presents[i] - presents[i - 1]);
    shortest = std::min(shortest, gap);
    longest = std::max(longest, gap);
    ++gaps[std::min(static_cast<int>(gap / kFrameMs + 0.5), 3)];
  }
  const auto gapCount = static_cast<double>(presents.size() - 1);
  std::printf("%s: %zu presents over %.1f ms = %.2f frames; %.3f presents a frame (%.2f a second, retrace 70.086)\n",
              label, presents.size(), span, span / kFrameMs, gapCount / (span / kFrameMs), gapCount / span * 1000.0);
  std::printf("%s: gaps of 1 frame %d, of 2 frames %d, of 3 or more %d, shorter than half a frame %d; "
              "shortest %.2f ms, longest %.2f ms\n",
              label, gaps[1], gaps[2], gaps[3], gaps[0], shortest, longest);
}

// The wipe's lines (x + y = i, in the display window's 16-bit addressing) drawn on a copy of
// the screen: the numbers of those that change its visible 64000 bytes, which are the ones a
// present follows.
std::vector<int> LinesThatChangeTheScreen(tipsnake::Machine& machine) {
  const auto screen = machine.DisplayWindow();
  std::vector<std::uint8_t> copy(screen.begin(), screen.end());
  std::vector<int> lines;
  for (int i = 0; i < kWipeLines; ++i) {
    const std::vector<std::uint8_t> before(copy.begin(), copy.begin() + 64000);
    const auto d = static_cast<std::uint16_t>(i);
    tipsnake::DrawLine(tipsnake::PixelTarget{copy}, d, 0, 0, d, 0);
    if (!std::equal(before.begin(), before.end(), copy.begin())) lines.push_back(i);
  }
  return lines;
}

// A fresh folder holding copies of the current folder's files.
fs::path CopyOfDataFolder() {
  fs::path folder = fs::temp_directory_path() / ("tipsnake-pacing-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path())) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename());
  }
  return folder;
}

// The exit screen as the menu leaves it: the trail, the sprites, the sound bank, mode 0x13 and
// the menu's BackgroundCopy. Returns once the program has ended in text mode.
int MeasureExitScreen(tipsnake::DesktopHost& host, tipsnake::Machine& machine) {
  tipsnake::Program program(machine);
  tipsnake::AllocTrail(program);
  tipsnake::LoadSprites(machine, program.graphics.sprites);
  tipsnake::LoadSoundBank(machine, program.soundBank);
  tipsnake::SetVideoMode(machine, 0x13);
  tipsnake::AllocBackgroundCopy(machine, program.graphics.pictures);
  if (!tipsnake::bench::FocusGameWindow(host)) {
    std::fprintf(stderr, "pacing: the window could not be given the keyboard focus (xdotool)\n");
    return 2;
  }
  std::vector<Clock::time_point> presents;
  presents.reserve(4096);
  std::atomic<std::int64_t> lastPresent{0};
  std::atomic<int> presentCount{0};
  Clock::time_point keyAt{};
  bool keySeen = false;
  std::vector<int> changingLines;
  host.SetObservers({[&](Clock::time_point at, tipsnake::Keystroke) {
                       if (keySeen) return;
                       keyAt = at, keySeen = true;
                       changingLines = LinesThatChangeTheScreen(machine);
                     },
                     [&](Clock::time_point at) {
                       presents.push_back(at);
                       lastPresent = at.time_since_epoch().count();
                       ++presentCount;
                     }});
  // Once the dissolve has stood still for 0.6 s, a key from outside starts the wipe.
  std::atomic<bool> done{false};
  std::thread presser([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const Clock::time_point last{Clock::duration(lastPresent.load())};
      if (presentCount > 100 && Clock::now() - last > std::chrono::milliseconds(600)) {
        tipsnake::bench::RunXdotool({"key", "space"});
        return;
      }
    }
  });
  int exitCode = 0;
  try {
    tipsnake::ShowExitScreen(program);
  } catch (const tipsnake::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  const Clock::time_point textModeAt = Clock::now();
  done = true;
  presser.join();
  host.SetObservers({});
  if (!keySeen) {
    std::printf("pacing: no key reached the exit screen\n");
    return 1;
  }
  std::vector<Clock::time_point> wipe, before;
  for (const Clock::time_point& at : presents) (at > keyAt ? wipe : before).push_back(at);
  std::printf("exit screen: %zu presents for the stein and the dissolve over %.1f ms\n", before.size(),
              before.size() > 1 ? Ms(before.back() - before.front()) : 0.0);
  Report("exit wipe", wipe);
  // Line i is drawn just before retrace i of the wipe: each present must come at its line's retrace.
  if (wipe.size() == changingLines.size() && !wipe.empty()) {
    double latest = 0, earliest = 0;
    int latestLine = changingLines[0];
    for (std::size_t j = 0; j < wipe.size(); ++j) {
      const double off = Ms(wipe[j] - wipe[0]) - (changingLines[j] - changingLines[0]) * kFrameMs;
      if (off > latest) latest = off, latestLine = changingLines[j];
      earliest = std::min(earliest, off);
    }
    std::printf("exit wipe: %zu of the %d lines change the visible screen, one present each, every one at its "
                "line's retrace within %+.2f .. %+.2f ms (the latest: line %d)\n",
                changingLines.size(), kWipeLines, earliest, latest, latestLine);
  } else {
    std::printf("exit wipe: %zu lines change the visible screen but %zu presents came\n", changingLines.size(),
                wipe.size());
  }
  const double keyToText = Ms(textModeAt - keyAt);
  // The key comes at any moment of a frame: the first line waits 0..1 frame for its retrace.
  std::printf("exit wipe: key to text mode %.1f ms = %.2f frames (%d retraces: %d..%d frames, then the window "
              "is closed)\n",
              keyToText, keyToText / kFrameMs, kWipeLines, kWipeLines - 1, kWipeLines);
  return exitCode;
}

// The result screen of a new best result on Hard, for which the name is entered under the orbit.
int MeasureResultScreen(tipsnake::DesktopHost& host, tipsnake::Machine& machine, double orbitSeconds) {
  tipsnake::Program program(machine);
  tipsnake::LoadSprites(machine, program.graphics.sprites);
  tipsnake::SetVideoMode(machine, 0x13);
  tipsnake::FillDefaultHighScores(program.highScores);
  tipsnake::WriteHighScores(machine, program.highScores);
  program.settings.Difficulty = tipsnake::GameSettings::kHard;
  program.game.Promille = 9.9;
  if (!tipsnake::bench::FocusGameWindow(host)) {
    std::fprintf(stderr, "pacing: the window could not be given the keyboard focus (xdotool)\n");
    return 2;
  }
  std::vector<Clock::time_point> orbit;
  orbit.reserve(4096);
  std::atomic<std::int64_t> orbitStart{0};
  int flashPresents = 0;
  host.SetObservers({{}, [&](Clock::time_point at) {
                       const tipsnake::DacEntry white{63, 63, 63};
                       if (machine.vga().Dac()[kLastBannerColour] == white) {
                         if (orbit.empty()) orbitStart = at.time_since_epoch().count();
                         orbit.push_back(at);
                       } else {
                         ++flashPresents;
                       }
                     }});
  // After SECONDS of the orbit, eight letters end the name entry.
  std::atomic<bool> done{false};
  std::thread typist([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::int64_t start = orbitStart.load();
      if (start != 0 && Clock::now() - Clock::time_point{Clock::duration(start)} >
                            std::chrono::duration<double>(orbitSeconds)) {
        tipsnake::bench::RunXdotool({"key", "--delay", "150", "t", "i", "p", "s", "n", "a", "k", "e"});
        return;
      }
    }
  });
  tipsnake::ShowResultScreen(program);
  done = true;
  typist.join();
  host.SetObservers({});
  std::printf("result screen: %d presents for the fade-in and the flash; name entered: row %d\n", flashPresents,
              program.LastRank);
  Report("result orbit", orbit);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "--exit") != 0 && std::strcmp(mode, "--result") != 0) {
    std::fprintf(stderr, "usage: tipsnake-bench-pacing --exit | --result [SECONDS]\n");
    return 2;
  }
  const fs::path folder = CopyOfDataFolder();
  int exitCode = 0;
  {
    tipsnake::DesktopHost host;
    tipsnake::Machine machine(host, folder);
    try {
      if (std::strcmp(mode, "--exit") == 0) {
        exitCode = MeasureExitScreen(host, machine);
      } else {
        exitCode = MeasureResultScreen(host, machine, argc > 2 ? std::atof(argv[2]) : 10.0);
      }
    } catch (const tipsnake::ProgramEnd& end) {
      exitCode = end.exitCode;
    }
    host.Shutdown();
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return exitCode;
}
