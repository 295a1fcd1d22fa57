/*
 * Converts settings text to DesktopSettings and back. ParseSettings cuts the text into lines and
 * hands each key and value to Take, which checks the value before storing it and returns an empty
 * string on success or the reason for refusal. A refused line therefore leaves the value of an
 * earlier good line in place. FormatSettings writes the fields that are set in the same syntax, so
 * a change to a key or its value format has to be made on both sides.
 */
#include "settings/settings_text.h"

#include <charconv>
#include <optional>
#include <string>

namespace tipsnake {

namespace {

// Has no line feed, because ParseSettings has already split there; the carriage return lets files
// with CR LF line ends read the same.
constexpr std::string_view kBlanks = " \t\r\f\v";

// The result is a view into `text` and lives no longer than it. For " a b " the first and last
// kept characters are at 1 and 3, so 3 - 1 + 1 = 3 characters remain.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A part of a damaged line as it can be shown in one line of a terminal: at most 40
// characters, control characters and bytes beyond ASCII as '?'.
std::string Shown(std::string_view text) {
  std::string shown;
  // Bytes beyond ASCII fail one of the two tests whether char is signed (below 32) or unsigned
  // (above 126).
  for (char c : text.substr(0, 40)) shown += (c >= 32 && c < 127) ? c : '?';
  if (text.size() > 40) shown += "...";
  return shown;
}

// A whole number, optionally negative, of at most 6 digits.
std::optional<int> WholeNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  // Six digits give at most 999999, which fits an int, so the conversion below cannot overflow and
  // its result needs no check. A plus sign, a decimal point or a seventh digit, even a leading
  // zero, is refused.
  if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return negative ? -value : value;
}

// Two whole numbers with `separator` between them.
std::optional<std::pair<int, int>> NumberPair(std::string_view text, char separator) {
  // Splits at the first separator; "1x2x3" leaves "2x3" as the second part, which is no whole
  // number. Blanks around the separator are allowed, as in "640 x 480".
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const auto first = WholeNumber(Trimmed(text.substr(0, at))), second = WholeNumber(Trimmed(text.substr(at + 1)));
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

// Only these exact lower-case words count; "Yes" is refused.
std::optional<bool> YesOrNo(std::string_view text) {
  if (text == "yes") return true;
  if (text == "no") return false;
  return std::nullopt;
}

// Takes one "key = value" into `settings`; the reason when the line cannot be used.
std::string Take(std::string_view key, std::string_view value, DesktopSettings& settings) {
  const std::string notValue = ", not \"" + Shown(value) + "\"";
  if (key == "window") {
    const auto size = NumberPair(value, 'x');
    // The test for a missing pair comes first, because the others read through it. The message
    // below spells out the limits as text, so it has to change along with the constants.
    if (!size || size->first < kSmallestWindowWidth || size->second < kSmallestWindowHeight ||
        size->first > kLargestWindowSide || size->second > kLargestWindowSide) {
      return "window takes WIDTHxHEIGHT from 320x240 to 16384x16384" + notValue;
    }
    settings.window = DesktopSettings::Size{size->first, size->second};
  } else if (key == "position") {
    // Either number may be negative, so "-100,50" is accepted.
    const auto at = NumberPair(value, ',');
    if (!at || at->first < -kFarthestWindowPosition || at->first > kFarthestWindowPosition ||
        at->second < -kFarthestWindowPosition || at->second > kFarthestWindowPosition) {
      return "position takes X,Y from -32767 to 32767" + notValue;
    }
    settings.position = DesktopSettings::Position{at->first, at->second};
  } else if (key == "fullscreen" || key == "gamepad") {
    const auto yes = YesOrNo(value);
    if (!yes) return std::string(key) + " takes yes or no" + notValue;
    (key == "fullscreen" ? settings.fullscreen : settings.gamepad) = *yes;
  } else if (key == "hall") {
    if (!IsHallAddress(value)) {
      return "hall takes an http:// or https:// address of at most " + std::to_string(kLongestHallAddress) +
             " characters" + notValue;
    }
    settings.hall = std::string(value);
  } else if (key == "scale") {
    const auto mode = ScaleModeNamed(value);
    if (!mode) return "scale takes " + ScaleModeChoices() + notValue;
    settings.scale = *mode;
  } else {
    return "unknown setting \"" + Shown(key) + "\"";
  }
  // Empty tells ParseSettings that the line was used.
  return {};
}

bool IsDigits(std::string_view text, std::size_t most) {
  return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool IsHallAddress(std::string_view url) {
  if (url.size() > kLongestHallAddress) return false;
  std::string_view rest;
  if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  const std::size_t slash = rest.find('/');
  // Without a slash the length is npos, which takes all of the rest as the host.
  std::string_view host = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // '?' and '#' are not in the set, which is what keeps out a query or fragment after the path.
  if (path.find_first_not_of(std::string(kPlain) + "-._~/%") != std::string_view::npos) return false;
  // The port, after the host's last colon (outside an IPv6 address's brackets).
  const std::size_t colon = host.rfind(':');
  const std::size_t bracket = host.rfind(']');
  // In "[::1]:8080" the last colon (5) is after the bracket (4), so a port follows; in "[::1]" it
  // is at 2, inside the address.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    const std::string_view port = host.substr(colon + 1);
    // The cap of five digits keeps std::stoi within range, so it cannot throw; 70000 passes the
    // cap and fails the comparison. A colon with nothing after it is refused.
    if (!IsDigits(port, 5) || std::stoi(std::string(port)) > 65535) return false;
    host = host.substr(0, colon);
  }
  // Only the characters between the brackets are checked, not the form of the address. "[]" is too
  // short for this branch and fails below, where brackets are not allowed.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2).find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
  }
  return !host.empty() && host.find_first_not_of(std::string(kPlain) + "-.") == std::string_view::npos &&
         host.front() != '.' && host.front() != '-';
}

// `problems` may be null; bad lines are then skipped without being reported.
DesktopSettings ParseSettings(std::string_view text, std::vector<SettingsProblem>* problems) {
  DesktopSettings settings;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so the number matches the line's place
    // in the file.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    // Only the first '=' divides the line: "a = b = c" has the key "a" and the value "b = c".
    const std::size_t equals = line.find('=');
    std::string why;
    if (equals == std::string_view::npos) {
      why = "not a \"key = value\" line: \"" + Shown(line) + "\"";
    } else {
      why = Take(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), settings);
    }
    if (!why.empty() && problems) problems->push_back(SettingsProblem{number, why});
  }
  return settings;
}

// Built from `settings` alone, so comments and unknown keys of a text parsed earlier are not
// carried over. An unset field gets no line and is unset again when the text is parsed.
std::string FormatSettings(const DesktopSettings& settings) {
  std::string text =
      "# Tipsnake 2.2 on the desktop: the window as the player left it. The game writes this file\n"
      "# when the player changes the window (its size, its place, Alt+Enter, F11) and reads it at\n"
      "# the start; the command line's options win for their run. Lines starting with # are comments.\n";
  auto yesOrNo = [](bool yes) { return yes ? "yes" : "no"; };
  if (settings.window) {
    text += "window = " + std::to_string(settings.window->width) + "x" + std::to_string(settings.window->height) + "\n";
  }
  if (settings.position) {
    text += "position = " + std::to_string(settings.position->x) + "," + std::to_string(settings.position->y) + "\n";
  }
  if (settings.fullscreen) text += std::string("fullscreen = ") + yesOrNo(*settings.fullscreen) + "\n";
  // The name written here must be one that ScaleModeNamed accepts, or the line is refused when
  // read back.
  if (settings.scale) text += std::string("scale = ") + NameOf(*settings.scale) + "\n";
  if (settings.gamepad) text += std::string("gamepad = ") + yesOrNo(*settings.gamepad) + "\n";
  // Written without a check, so the caller must supply an address that IsHallAddress accepts for
  // it to be read back.
  if (settings.hall) text += "hall = " + *settings.hall + "\n";
  return text;
}

}  // namespace tipsnake
