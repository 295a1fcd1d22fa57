// What the monitor shows of the machine, and the typed line on the text screen.
#include "monitor/shown_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "monitor/console_writes.h"
#include "monitor/typed_line_on_screen.h"

namespace tipsnake {
namespace {

TEST(ShownFrame, TheGraphicsFrameChangesWithItsPixelsAndItsDac) {
  HeadlessHost host;
  Machine machine(host, ".");
  ShownFrame frame;
  EXPECT_TRUE(frame.Changed(machine, 0));  // nothing shown yet
  ShownFrame::Picture picture = frame.Take(machine, 0);
  EXPECT_EQ(picture.size, kGraphicsPicture);
  EXPECT_FALSE(frame.Changed(machine, kTicksPerFrame * 100));  // no blinking in mode 0x13

  machine.DisplayWindow()[321] = 9;
  EXPECT_TRUE(frame.Changed(machine, 0));
  picture = frame.Take(machine, 0);
  EXPECT_EQ(picture.pixels[321], 9);
  machine.DisplayWindow()[321] = 0;
  EXPECT_EQ(frame.Shown().pixels[321], 9) << "the picture taken is a copy";

  frame.Take(machine, 0);
  machine.ports().Out(0x3C8, 4);
  for (int i = 0; i < 3; ++i) machine.ports().Out(0x3C9, 63);
  EXPECT_TRUE(frame.Changed(machine, 0)) << "a DAC entry changed";
  frame.Take(machine, 0);
  EXPECT_FALSE(frame.Changed(machine, 0));
  frame.Forget();
  EXPECT_TRUE(frame.Changed(machine, 0));
}

TEST(ShownFrame, TheTextScreenChangesWithTheConsoleAndItsBlinkAndShowsTheTypedLine) {
  HeadlessHost host;
  Machine machine(host, ".");
  ShownFrame frame(true);
  const ShownFrame::Picture picture = frame.Take(machine, 0);
  EXPECT_EQ(picture.size, kTextModePicture);
  EXPECT_FALSE(frame.Changed(machine, 0));
  // The cursor blinks every 8 frames: the frame changes then and not before.
  const Ticks blink = ShownFrame::NextBlinkAt(0);
  EXPECT_EQ(blink, 8 * kTicksPerFrame);
  EXPECT_FALSE(frame.Changed(machine, blink - 1));
  EXPECT_TRUE(frame.Changed(machine, blink));
  EXPECT_EQ(frame.WakeForBlink(20 * kTicksPerFrame, 0), blink);
  EXPECT_EQ(ShownFrame(false).WakeForBlink(20 * kTicksPerFrame, 0), 20 * kTicksPerFrame);

  frame.Take(machine, 0);
  machine.console().Write("A");
  EXPECT_TRUE(frame.Changed(machine, 0));
  frame.Take(machine, 0);

  frame.ShowTyping(machine.console(), "typed");
  ASSERT_TRUE(frame.Typing());
  EXPECT_EQ(frame.Console(machine).RowText(1), "Atyped");
  EXPECT_EQ(machine.console().RowText(1), "A") << "the console gets the line when it is ended";
  EXPECT_TRUE(frame.Changed(machine, 0));
  frame.StopTyping();
  EXPECT_FALSE(frame.Typing());
  EXPECT_EQ(&frame.Console(machine), &machine.console());
}

TEST(ShownFrame, TheTypedLineShowsAsTypedUntilEnter) {
  HeadlessHost host;
  Machine machine(host, ".");
  ShownFrame frame(true);
  // What the player types, a turn at a time: Backspace takes back, Enter ends the line.
  const std::vector<std::vector<Keystroke>> turns = {{{'a', 0x1E}, {'b', 0x30}}, {}, {{8, 0x0E}, {'c', 0x2E}, {13, 0x1C}}};
  std::size_t turn = 0;
  std::vector<std::string> shown;
  const std::string line = ReadLineOnScreen(
      machine, frame,
      [&] {
        for (const Keystroke& key : turns.at(turn)) machine.keyboard().Push(key);
        ++turn;
      },
      [&] { shown.push_back(frame.Console(machine).RowText(1)); });
  EXPECT_EQ(line, "ac");
  EXPECT_EQ(shown, (std::vector<std::string>{"ab", "ab"}));
  EXPECT_FALSE(frame.Typing());
  EXPECT_EQ(machine.console().RowText(1), "");
}

TEST(ConsoleWrites, CountsTheWritesApartFromTheCursorsMoves) {
  TextConsole console;
  ConsoleWrites writes;
  console.SetSink(&writes);
  console.Write("ab");
  console.WriteLine("c");
  console.MoveCursor(5, 5);
  EXPECT_EQ(writes.Written(), 3u);  // two runs of text and a new row
  EXPECT_EQ(writes.Changes(), 6u);  // and the cursor's moves: the line's CR and LF, and the move
  console.ClearScreen();
  EXPECT_EQ(writes.Written(), 4u);
  EXPECT_EQ(writes.Changes(), 7u);
}

}  // namespace
}  // namespace tipsnake
