// tipsnake-bench-key-to-screen: from an arrow key to the screen, in a real game in the window.
//   tipsnake-bench-key-to-screen [--turns N] [--spread MS] [--seed S] [--keep DIR]
// (default 200, 150, 1; with --keep the run is recorded into DIR as the game keeps its runs)
// Started in a folder with the data files, with DISPLAY set (an X server with XTEST: Xvfb will
// do) and xdotool installed. The game runs as in `tipsnake-bench-loop --game` (Easy, no sound,
// eating never lengthens the snake), round a 100 by 60 course whose corners are turned by arrow
// keys pressed from outside with xdotool, each at a random moment in the SPREAD milliseconds
// after the head has come within 12 pixels of the corner.
// For every turn it measures, on the monotonic clock, the time from the start of the xdotool that
// presses the key to the end of the present of the first frame that shows the turn: the game's
// direction is the new one, the head has left the line it ran on, and the presented screen has a
// trail pixel under the head. Prints median, 90th percentile and worst, and the parts of that
// time: from the key going into the keyboard buffer (the window's events are read when the game
// looks at the keys, so this part starts at the game's look that found it), and the present's end
// after the retrace before it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backends/sdl/desktop_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "game/game_loop.h"
#include "outside_keys.h"
#include "pc/clock.h"
#include "pc/keyboard_buffer.h"
#include "runs/run_journal.h"
#include "session/recording_host.h"
#include "session/session_folders.h"
#include "snake_course.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLead = 12;          // pixels before the corner at which a press is asked for
constexpr int kGiveUpPast = 10;    // pixels past the corner at which the program turns by itself
constexpr double kFrameMs =
    1000.0 * static_cast<double>(tipsnake::kTicksPerFrame) / static_cast<double>(tipsnake::kTicksPerSecond);
// From xdotool's start until its press is an event at the window: 4.8 ms median on Xvfb here,
// seen when the window's events were read the moment they came.
constexpr double kXdotoolStartMs = 5.0;
constexpr std::uint8_t kFirstTrailColour = 199, kLastTrailColour = 219;

const char* KeyNameOf(std::uint8_t direction) {
  switch (direction) {
    case tipsnake::kKeyUp: return "Up";
    case tipsnake::kKeyDown: return "Down";
    case tipsnake::kKeyLeft: return "Left";
    default: return "Right";
  }
}

bool IsArrow(std::uint8_t scanCode) {
  return scanCode == tipsnake::kKeyUp || scanCode == tipsnake::kKeyDown || scanCode == tipsnake::kKeyLeft ||
         scanCode == tipsnake::kKeyRight;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One turn from the request to the frame that shows it.
struct Turn {
  bool asked = false;
  std::uint8_t direction = 0;
  Clock::time_point askedAt;
  bool queued = false;  // its key's event is in the keyboard buffer
  Clock::time_point queuedAt;
  Clock::time_point startedAt;  // of the xdotool that pressed it
  std::int16_t fromX = 0, fromY = 0;
  std::uint64_t presentsAtQueue = 0;
};

struct Measured {
  double startToScreenMs;  // xdotool, the X server, the wait for the game's look, the frame
  double keyToScreenMs;    // from the keyboard buffer
  double askToStartMs;     // the random pause
  double presentEndAfterRetraceMs;
  std::uint64_t presentsBefore;  // frames presented between the key and the one that shows it
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

void PrintRow(const char* label, const std::vector<double>& values) {
  std::printf("%-44s median %6.2f ms   90%% %6.2f ms   worst %6.2f ms   (%.2f / %.2f frames)\n", label,
              Percentile(values, 0.5), Percentile(values, 0.9), Percentile(values, 1.0),
              Percentile(values, 0.5) / kFrameMs, Percentile(values, 1.0) / kFrameMs);
}

int Run(tipsnake::DesktopHost& host, tipsnake::Machine& machine, int turns, int spreadMs, unsigned seed) {
  tipsnake::Program program(machine);
  tipsnake::bench::PrepareGame(program);
  if (!tipsnake::bench::FocusGameWindow(host)) {
    std::fprintf(stderr, "key-to-screen: the window could not be given the keyboard focus (xdotool)\n");
    return 2;
  }
  const tipsnake::bench::Course course{100, 60, 200, 120};
  tipsnake::GameState& g = program.game;
  tipsnake::bench::OutsideKeys keys(seed, spreadMs);

  bool waitingForStart = true;
  Turn turn;
  std::vector<Measured> measured;
  std::uint64_t presents = 0;
  int unseenKeys = 0;
  host.SetObservers(
      {[&](Clock::time_point at, tipsnake::Keystroke key) {
         if (!turn.asked || turn.queued || key.character != 0 || !IsArrow(key.scanCode)) return;
         if (key.scanCode != turn.direction) {
           ++unseenKeys;
           return;
         }
         turn.queued = true;
         turn.queuedAt = at;
         turn.startedAt = keys.LastStartedAt();
         turn.fromX = g.HeadX;
         turn.fromY = g.HeadY;
         turn.presentsAtQueue = presents;
       },
       [&](Clock::time_point at) {
         ++presents;
         // The game waits for a key once the playfield is shown; the frame that shows it brings one.
         if (waitingForStart && machine.keyboard().Empty()) machine.keyboard().Push({0, tipsnake::scan::kUp});
         if (!turn.queued || g.Direction != turn.direction) return;
         const bool vertical = turn.direction == tipsnake::kKeyUp || turn.direction == tipsnake::kKeyDown;
         if (vertical ? g.HeadY == turn.fromY : g.HeadX == turn.fromX) return;
         if (g.HeadX < 0 || g.HeadX >= 320 || g.HeadY < 0 || g.HeadY >= 200) return;
         const std::uint8_t under = machine.DisplayWindow()[static_cast<std::size_t>(g.HeadY) * 320u +
                                                       static_cast<std::size_t>(g.HeadX)];
         if (under < kFirstTrailColour || under > kLastTrailColour) return;
         const tipsnake::Ticks now = machine.Now();
         const double sinceRetrace = static_cast<double>(now % tipsnake::kTicksPerFrame) * 1000.0 /
                                     static_cast<double>(tipsnake::kTicksPerSecond);
         measured.push_back({Ms(at - turn.startedAt), Ms(at - turn.queuedAt), Ms(turn.startedAt - turn.askedAt),
                             sinceRetrace,
                             presents - 1 - turn.presentsAtQueue});
         turn = Turn{};
       }});
  tipsnake::SetUpGame(program);
  waitingForStart = false;

  int turnedByItself = 0;
  const auto started = Clock::now();
  while (static_cast<int>(measured.size()) < turns) {
    tipsnake::bench::KeepTrailShort(g);
    if (!turn.asked && keys.Idle()) {
      if (const std::uint8_t due = tipsnake::bench::TurnDue(g, course, kLead)) {
        turn.asked = true;
        turn.direction = due;
        turn.askedAt = Clock::now();
        keys.Press(KeyNameOf(due));
      }
    } else if (turn.asked && !turn.queued && tipsnake::bench::PastCorner(g, course) >= kGiveUpPast) {
      // The press has not come: the snake is turned here and the turn is not counted.
      machine.keyboard().Push({0, turn.direction});
      turn = Turn{};
      ++turnedByItself;
    }
    if (tipsnake::RunGameTick(program)) {
      std::printf("key-to-screen: the snake died at (%d, %d)\n", g.HeadX, g.HeadY);
      return 1;
    }
  }
  host.SetObservers({});
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

  std::vector<double> total, fromBuffer, ask, sinceRetrace;
  std::uint64_t presentsBetween[4] = {};
  for (const Measured& m : measured) {
    total.push_back(m.startToScreenMs);
    fromBuffer.push_back(m.keyToScreenMs);
    ask.push_back(m.askToStartMs);
    sinceRetrace.push_back(m.presentEndAfterRetraceMs);
    ++presentsBetween[std::min<std::uint64_t>(m.presentsBefore, 3)];
  }
  std::printf("key to screen: %zu turns in %.1f s (frame %.3f ms); presses spread over 0..%d ms\n", measured.size(),
              seconds, kFrameMs, spreadMs);
  PrintRow("xdotool started -> present showing the turn", total);
  PrintRow("  of it: key in the buffer -> that present", fromBuffer);
  PrintRow("  of it: end of that present after the last retrace", sinceRetrace);
  PrintRow("press asked -> xdotool started (not counted)", ask);
  std::printf("frames presented between the key and the turn's frame: 0: %llu, 1: %llu, 2: %llu, more: %llu\n",
              static_cast<unsigned long long>(presentsBetween[0]), static_cast<unsigned long long>(presentsBetween[1]),
              static_cast<unsigned long long>(presentsBetween[2]), static_cast<unsigned long long>(presentsBetween[3]));
  // A key waits for the next tick's look at the keys (0 to 1 frame), and the tick's picture is
  // presented as soon as it is drawn.
  const double median = Percentile(total, 0.5), worst = Percentile(total, 1.0);
  std::printf("median within one frame plus xdotool's start (%.2f + %.2f ms): %s\n", kFrameMs, kXdotoolStartMs,
              median <= kFrameMs + kXdotoolStartMs ? "yes" : "NO");
  std::printf("worst within two frames (%.2f ms): %s\n", 2 * kFrameMs, worst <= 2 * kFrameMs ? "yes" : "NO");
  if (turnedByItself > 0 || unseenKeys > 0 || keys.Failures() > 0) {
    std::printf("turned by the program itself: %d, other arrows seen: %d, xdotool failures: %d\n", turnedByItself,
                unseenKeys, keys.Failures());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int turns = 200, spreadMs = 150;
  unsigned seed = 1;
  const char* keep = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--turns") == 0) turns = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--spread") == 0) spreadMs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
  }
  tipsnake::DesktopHost host;
  // With --keep, the run is recorded into that folder as the game keeps its runs.
  tipsnake::session::Session recorded = tipsnake::session::Begin(std::filesystem::current_path(), {});
  std::optional<tipsnake::runs::RunJournal> journal;
  std::optional<tipsnake::session::RecordingHost> recorder;
  if (keep) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    journal.emplace(keep, std::filesystem::current_path(), local);
    recorder.emplace(host, recorded, &*journal);
  }
  tipsnake::Machine machine(recorder ? static_cast<tipsnake::Host&>(*recorder) : host, ".");
  int exitCode = 0;
  try {
    exitCode = Run(host, machine, std::max(turns, 1), std::max(spreadMs, 0), seed);
  } catch (const tipsnake::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  if (recorder) {
    recorder->Finish(exitCode, ".");
    std::printf("kept as %s (%zu events)\n", journal->File().c_str(), recorded.events.size());
  }
  host.Shutdown();
  return exitCode;
}
