/*
 * Turns the desktop program's arguments into a CommandLine and builds the text of its help.
 * ParseCommandLine goes through the arguments once, from left to right, and hands values to small
 * checkers that answer with a bool or an empty optional. The first mistake ends the walk and
 * leaves its message in the error field, so a caller looks at that field before it uses the
 * others. The scale modes named in the help and in the error message come from
 * monitor/scale_modes.h and are not written out here.
 */
#include "apps/desktop/command_line.h"

#include <algorithm>
#include <charconv>

#include "monitor/scale_modes.h"

namespace tipsnake {

namespace {

// Takes one to nine digits and nothing else, so "-5", "+5" and " 5" are refused. Nine digits reach
// at most 999999999, which fits a 32-bit int; that is why the result of from_chars needs no check.
// On false, value is left as it was.
bool ParseWhole(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return true;
}

// "WIDTHxHEIGHT", each within the window's limits.
std::optional<CommandLine::Size> ParseWindowSize(const std::string& text) {
  // The first x splits the text, and ParseWhole then catches the rest: "640x480x2" leaves "480x2"
  // as the height and "x480" leaves an empty width, both refused.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  CommandLine::Size size;
  if (!ParseWhole(text.substr(0, x), size.width) || !ParseWhole(text.substr(x + 1), size.height)) return std::nullopt;
  // The limits themselves pass. Width and height have their own lower limits but share the upper
  // one.
  if (size.width < kSmallestWindowWidth || size.height < kSmallestWindowHeight || size.width > kLargestWindowSide ||
      size.height > kLargestWindowSide) {
    return std::nullopt;
  }
  return size;
}

// An option's text after its column of the help, in lines of at most 58 characters.
std::string HelpLines(const std::string& text) {
  // The caller has already written the first line's 25 columns, "  --scale MODE" and its spaces,
  // so only the following lines get the indent. Change the two together.
  constexpr std::size_t kWidth = 58;
  const std::string indent(25, ' ');
  std::string lines, line;
  for (std::size_t at = 0; at < text.size();) {
    // After the last space find gives npos, which min turns into the text's end, so the last word
    // is taken too.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    // The 1 is the space before the word: a line of 50 takes a word of 7 (58 in all), while a word
    // of 8 starts a new line. A word longer than 58 is not cut.
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
      lines += line + "\n" + indent;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return lines + line + "\n";
}

}  // namespace

// After a mistake on the command line main prints this text only up to its first line feed, so the
// usage must stay whole on the first line.
std::string CommandLineHelp() {
  return "usage: tipsnake [OPTION]... [/H]\n"
         "Quorndelvik's Tipsnake 2.2, a DOS game of 1996: a tipsy snake in a bar full of drinks.\n"
         "\n"
         "  /H                     show the game's manual instead of playing\n"
         "  --sound-card N         answer N to the question for the Sound Blaster's port\n"
         "                         (0 no sound, 2 the emulated card at 220)\n"
         "  --console window       show the text screens (banner, question, manual, farewell)\n"
         "                         in the game's window\n"
         "  --console terminal     show them on the terminal (the default when the input is a\n"
         "                         terminal, a pipe or a file)\n"
         "  --fullscreen           start in full screen (Alt+Enter switches)\n"
         "  --window WIDTHxHEIGHT  the window's size at the start (320x240 or more)\n"
         "  --scale MODE           " +
         HelpLines("how the picture fills the window (F11 switches): " + ScaleModeChoicesWithHelp()) +
         "  --record FILE          play as usual and write the session to FILE\n"
         "  --replay FILE          show a recorded session at its pace\n"
         "  --no-keep              do not keep the run (every run is kept as a session in\n"
         "                         ~/.local/state/tipsnake/sessions)\n"
         "  --verbose              say at the end which way the sound went (for a bug report)\n"
         "  --help                 show this help and end\n"
         "  --version              show the version and end\n";
}

// An option given twice keeps its last value, as each branch simply overwrites its field.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
    const std::string& a = arguments[i];
    if (a.rfind("--", 0) != 0) {
      line.gameArguments.push_back(a);
      continue;
    }
    // Each option whose branch reads arguments[++i] must be listed here: the check below is what
    // keeps that read inside the vector. The value is taken whatever it looks like, so "--record
    // --verbose" records into a file named "--verbose".
    const bool takesValue = a == "--record" || a == "--replay" || a == "--console" || a == "--window" ||
                            a == "--scale" || a == "--sound-card";
    if (takesValue && i + 1 == arguments.size()) {
      line.error = a + " needs a value after it";
      break;
    }
    // Parsing goes on after this, so a mistake further along still sets the error, which main
    // looks at before help.
    if (a == "--help") {
      line.help = true;
    } else if (a == "--version") {
      line.version = true;
    } else if (a == "--fullscreen") {
      line.fullscreen = true;
    } else if (a == "--verbose") {
      line.verbose = true;
    } else if (a == "--no-keep") {
      line.noKeep = true;
    } else if (a == "--record") {
      line.record = arguments[++i];
    } else if (a == "--replay") {
      line.replay = arguments[++i];
    } else if (a == "--console") {
      const std::string& place = arguments[++i];
      if (place == "window") {
        line.console = CommandLine::Console::kWindow;
      } else if (place == "terminal") {
        line.console = CommandLine::Console::kTerminal;
      } else {
        line.error = "--console takes window or terminal, not " + place;
      }
    } else if (a == "--window") {
      const std::string& size = arguments[++i];
      line.window = ParseWindowSize(size);
      if (!line.window) {
        line.error = "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not " + size;
      }
    } else if (a == "--scale") {
      const std::string& mode = arguments[++i];
      line.scale = ScaleModeNamed(mode);
      if (!line.scale) line.error = "--scale takes " + ScaleModeChoices() + ", not " + mode;
    } else if (a == "--sound-card") {
      const std::string& answer = arguments[++i];
      int value = 0;
      if (ParseWhole(answer, value)) {
        // The text is kept, not the number, because it is typed as the answer later; "02" stays
        // "02".
        line.soundCard = answer;
      } else {
        line.error = "--sound-card takes the number of a port choice (0 to 6), not " + answer;
      }
    } else {
      line.error = "unknown option " + a;
    }
  }
  return line;
}

}  // namespace tipsnake
