/*
 * Checks how the desktop program splits its command line between its own options and the arguments
 * it hands on to the game. ParseCommandLine returns one CommandLine, whose fields the first case
 * reads back; the second compares the error text word for word, where an empty text means the line
 * was accepted. The last looks into the text of CommandLineHelp. The cases share no state and need
 * no order.
 */
#include "apps/desktop/command_line.h"

#include <gtest/gtest.h>

namespace tipsnake {
namespace {

TEST(CommandLine, OptionsAnywhereAndTheGamesOwnArgumentsAsTheyAre) {
  const CommandLine line = ParseCommandLine(
      {"/H", "--fullscreen", "--window", "1280x960", "--scale", "integer", "--sound-card", "2", "--console", "window", "extra", "--record", "f"});
  EXPECT_EQ(line.error, "");
  // Values such as 1280x960, 2 and f go with their options; what is left keeps its order.
  EXPECT_EQ(line.gameArguments, (std::vector<std::string>{"/H", "extra"}));
  EXPECT_TRUE(line.fullscreen);
  // Stops the case when no size was parsed, as the next two lines read through `window`.
  ASSERT_TRUE(line.window);
  EXPECT_EQ(line.window->width, 1280);
  EXPECT_EQ(line.window->height, 960);
  EXPECT_EQ(line.scale, ScaleMode::kInteger);
  // Without the option the scale stays empty, which differs from having chosen a mode.
  EXPECT_FALSE(ParseCommandLine({}).scale);
  EXPECT_EQ(line.soundCard, "2");
  EXPECT_EQ(line.console, CommandLine::Console::kWindow);
  EXPECT_EQ(line.record, "f");
  EXPECT_FALSE(line.replay);
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).version);
  EXPECT_TRUE(ParseCommandLine({"/H", "--verbose"}).verbose);
  EXPECT_FALSE(ParseCommandLine({}).verbose);
  EXPECT_TRUE(ParseCommandLine({"--no-keep"}).noKeep);
  EXPECT_FALSE(ParseCommandLine({}).noKeep);
  EXPECT_EQ(ParseCommandLine({}).console, CommandLine::Console::kAutomatic);
}

// Rows sit on both sides of a limit: 319x240 is refused for one pixel of width, 320x240 passes. A
// word after an option is its value even with a leading dash, so -1 is reported as a bad value,
// not an unknown option.
TEST(CommandLine, WhatCannotBeUsedIsOneLine) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-"}, ""},  // not one of ours: the game's
      {{"--record"}, "--record needs a value after it"},
      {{"/H", "--replay"}, "--replay needs a value after it"},
      {{"--console", "both"}, "--console takes window or terminal, not both"},
      {{"--window", "0x0"}, "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not 0x0"},
      {{"--window", "99999x99999"}, "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not 99999x99999"},
      {{"--window", "319x240"}, "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not 319x240"},
      {{"--window", "640x"}, "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not 640x"},
      {{"--window", "-640x480"}, "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not -640x480"},
      {{"--window", "320x240"}, ""},
      {{"--scale", "nonsense"}, "--scale takes aspect, integer or square, not nonsense"},
      {{"--scale", "Square"}, "--scale takes aspect, integer or square, not Square"},
      {{"--scale"}, "--scale needs a value after it"},
      {{"--scale", "square"}, ""},
      {{"--sound-card", "x"}, "--sound-card takes the number of a port choice (0 to 6), not x"},
      {{"--sound-card", "-1"}, "--sound-card takes the number of a port choice (0 to 6), not -1"},
      {{"--sound-card", "7"}, ""},  // typed as it is: the question is asked again
  };
  // The first argument labels a failure, so a row needs at least one.
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.arguments).error, c.error) << c.arguments.front();
}

TEST(CommandLine, TheHelpsFirstLineSaysHowToCallIt) {
  const std::string help = CommandLineHelp();
  // The line break itself is left out of the comparison.
  EXPECT_EQ(help.substr(0, help.find('\n')), "usage: tipsnake [OPTION]... [/H]");
  // This list is kept by hand: a new option is looked for in the help only once it is added here.
  for (const char* option : {"--sound-card", "--console", "--fullscreen", "--window", "--scale", "--record", "--replay", "--no-keep", "--help",
                             "--version", "/H"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace tipsnake
