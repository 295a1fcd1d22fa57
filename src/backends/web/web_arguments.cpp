/*
 * Sorts the page's arguments in one pass into the game's own and two options that take the next
 * argument as their value, stopping at the first one it cannot use.
 */
#include "backends/web/web_arguments.h"

namespace tipsnake {

WebArguments ParseWebArguments(const std::vector<std::string>& arguments) {
  WebArguments parsed;
  for (std::size_t i = 0; i < arguments.size() && parsed.error.empty(); ++i) {
    const std::string& a = arguments[i];
    // Searching backwards from position 0 can match only there, so this tests the prefix: "/H"
    // goes to the game.
    if (a.rfind("--", 0) != 0) {
      parsed.gameArguments.push_back(a);
    } else if (a != "--sound-card" && a != "--scale") {
      parsed.error = "the page takes only --sound-card N and --scale MODE, not " + a;
    } else if (i + 1 == arguments.size()) {
      parsed.error = a + " needs a value after it";
    } else if (const std::string& value = arguments[++i]; a == "--scale") {
      parsed.scale = ScaleModeNamed(value);
      if (!parsed.scale) parsed.error = "--scale takes " + ScaleModeChoices() + ", not " + value;
    } else if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
      parsed.error = "--sound-card takes the number of a port choice (0 to 6), not " + value;
    } else {
      // One to nine digits, so the number fits in 32 bits; the text is kept as typed, "007"
      // included.
      parsed.soundCard = value;
    }
  }
  return parsed;
}

}  // namespace tipsnake
