// tipsnake-bench-loop: screen loops of the kinds the game runs, in the real window, for measuring
// CPU use (bench/measure-desktop.sh runs them beside DOSBox).
//   --palette  one palette entry changed every frame, WaitRetrace between frames
//   --menu     the main menu's tick: entries 166..254 rotated, DelayMs(15), WaitRetrace
//   --still    a finished picture that waits for a key (GetKey)
//   --keys     prints the code of every key read (GetKey) until Escape, for trying the keyboard
//   --game     a real game on the data files of the current folder (SetUpGame, then RunGameTick
//              for ever), steered round a 150 by 100 course by arrows put into the keyboard
//              buffer; Easy, no sound, eating never lengthens the snake
// It runs until the window is closed, a key ends --still, or it is killed; --game also ends,
// with exit code 1, if the snake dies.
#include <cstdio>
#include <cstring>

#include "backends/sdl/desktop_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "dos/services.h"
#include "graphics/vga_primitives.h"
#include "pc/keyboard_buffer.h"
#include "snake_course.h"

namespace {

void DrawTestPicture(tipsnake::Machine& machine) {
  auto target = tipsnake::ScreenTarget(machine);
  for (std::uint16_t y = 0; y < 200; ++y) {
    for (std::uint16_t x = 0; x < 320; ++x) {
      tipsnake::PutPixel(target, x, y, static_cast<std::uint8_t>((x / 2 + y) & 0xFF));
    }
  }
  tipsnake::DrawLine(target, 0, 0, 319, 199, 15);
  tipsnake::DrawLine(target, 319, 0, 0, 199, 15);
}

// Ends only when the snake dies (or by ProgramEnd).
int RunGameOnCourse(tipsnake::DesktopHost& host, tipsnake::Machine& machine) {
  tipsnake::Program program(machine);
  tipsnake::bench::PrepareGame(program);
  const tipsnake::bench::Course course;
  // The game waits for a key once the playfield is shown; the frame that shows it brings one.
  bool waitingForStart = true;
  host.SetObservers({{}, [&](auto) {
                       if (waitingForStart && machine.keyboard().Empty()) machine.keyboard().Push({0, tipsnake::scan::kUp});
                     }});
  tipsnake::SetUpGame(program);
  waitingForStart = false;
  host.SetObservers({});
  for (std::uint64_t tick = 1;; ++tick) {
    tipsnake::bench::KeepTrailShort(program.game);
    if (const std::uint8_t turn = tipsnake::bench::TurnDue(program.game, course)) machine.keyboard().Push({0, turn});
    if (tipsnake::RunGameTick(program)) {
      std::printf("the snake died at (%d, %d) after %llu ticks\n", program.game.HeadX, program.game.HeadY,
                  static_cast<unsigned long long>(tick));
      return 1;
    }
  }
}

// The loops over the test picture; they end only by a key (--still, --keys) or ProgramEnd.
void RunPictureLoop(tipsnake::Machine& machine, const char* mode) {
  tipsnake::SetVideoMode(machine, 0x13);
  DrawTestPicture(machine);
  if (std::strcmp(mode, "--still") == 0) {
    tipsnake::GetKey(machine);
  } else if (std::strcmp(mode, "--keys") == 0) {
    for (std::uint8_t key = 0; key != 27;) {
      key = tipsnake::GetKey(machine);
      std::printf("%d\n", key);
      std::fflush(stdout);
    }
  } else if (std::strcmp(mode, "--menu") == 0) {
    for (;;) {
      const tipsnake::Rgb first = tipsnake::GetPaletteEntry(machine, 166);
      for (int i = 166; i < 254; ++i) {
        const tipsnake::Rgb next = tipsnake::GetPaletteEntry(machine, static_cast<std::uint8_t>(i + 1));
        tipsnake::SetPaletteEntry(machine, static_cast<std::uint8_t>(i), next.red, next.green, next.blue);
      }
      tipsnake::SetPaletteEntry(machine, 254, first.red, first.green, first.blue);
      tipsnake::DelayMs(machine, 15);
      tipsnake::WaitRetrace(machine);
    }
  } else {
    for (std::uint8_t level = 0;; level = static_cast<std::uint8_t>((level + 1) & 63)) {
      tipsnake::SetPaletteEntry(machine, 15, level, static_cast<std::uint8_t>(63 - level), 32);
      tipsnake::WaitRetrace(machine);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "--palette";
  tipsnake::DesktopHost host;
  tipsnake::Machine machine(host, ".");
  int exitCode = 0;
  try {
    if (std::strcmp(mode, "--game") == 0) {
      exitCode = RunGameOnCourse(host, machine);
    } else {
      RunPictureLoop(machine, mode);
    }
  } catch (const tipsnake::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  host.Shutdown();
  std::printf("frames presented: %llu\n", static_cast<unsigned long long>(host.FramesPresented()));
  return exitCode;
}
