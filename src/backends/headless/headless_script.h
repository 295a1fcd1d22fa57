#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/keyboard_buffer.h"

namespace tipsnake {

// One step of a headless run, at a virtual time.
struct ScriptEvent {
  enum class Kind { kKey, kTypedLine, kEndOfInput, kSnapshot, kConsoleDump, kEnd };
  Kind kind = Kind::kKey;
  Ticks at = 0;
  Keystroke key;      // kKey
  std::string text;   // kTypedLine: the line; kSnapshot, kConsoleDump: the file to write
};

// A script of timed keys, typed lines and snapshots. Text form, one step per line:
//   <time> key <name>        a keystroke: a single character, or enter esc backspace tab space
//                            up down left right home end pgup pgdn ins del f1..f12,
//                            or char:<code> / scan:<code> for any other keystroke
//   <time> type <text>       a line typed on the console (the rest of the line, Enter implied)
//   <time> eof               the console input ends here
//   <time> snapshot <file>   a PNG of the screen as shown through the DAC
//   <time> console <file>    the text console's 25 rows as text
//   <time> end               the run ends here if the program is still running
// <time> is the virtual time in milliseconds since the start ("1500"), or "+N" for N
// milliseconds after the previous step. Blank lines and lines starting with # are ignored.
struct HeadlessScript {
  std::vector<ScriptEvent> events;  // sorted by time, stable

  // Parses the text form; on failure returns nullopt and sets *error to "line N: reason".
  static std::optional<HeadlessScript> Parse(const std::string& text, std::string* error);
  // Convenience for tests: steps added in order.
  HeadlessScript& Key(double milliseconds, Keystroke key);
  HeadlessScript& Type(double milliseconds, std::string line);
  HeadlessScript& EndOfInput(double milliseconds);
  HeadlessScript& End(double milliseconds);
};

Ticks MillisecondsToTicks(double milliseconds);
// Keystroke by name as in the script ("enter", "up", "a", "char:65", "scan:59"); nullopt if unknown.
std::optional<Keystroke> KeystrokeByName(const std::string& name);

}  // namespace tipsnake
