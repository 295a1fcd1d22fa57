/*
 * Turns a script's text, or calls made one at a time, into a single list of steps sorted by time.
 * Parse demands that the text is already in time order and simply appends, while the chained calls
 * may come in any order and put each step where its time belongs. Both convert times with
 * MillisecondsToTicks, so a given time lands on the same tick either way. Key names are resolved
 * while parsing, so a bad name is refused before the run starts.
 */
#include "backends/headless/headless_script.h"

#include "pc/pc_keyboard_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace tipsnake {

Ticks MillisecondsToTicks(double milliseconds) {
  if (milliseconds <= 0) return 0;
  // Rounds to the nearest tick instead of cutting off, so a product that falls just below a whole
  // tick does not land one early.
  return static_cast<Ticks>(std::llround(milliseconds * static_cast<double>(kTicksPerMillisecond)));
}

namespace {


std::optional<int> ParseCode(const std::string& text) {
  char* end = nullptr;
  // Base 0 takes decimal, hexadecimal and octal: "65", "0x41" and "0101" all give 65.
  const long v = std::strtol(text.c_str(), &end, 0);
  // Empty text needs its own test, since strtol then stops at the terminator as if all had been
  // read. A number too large for long is clamped and fails the range test.
  if (text.empty() || *end != '\0' || v < 0 || v > 255) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

// Names are matched exactly, in lower case, and the first form that fits wins. The keys without a
// character carry 0 in its place and are told apart by scan code.
std::optional<Keystroke> KeystrokeByName(const std::string& name) {
  static const std::map<std::string, Keystroke> kNamed = {
      {"enter", {13, scan::kEnter}},         {"esc", {27, scan::kEscape}},     {"escape", {27, scan::kEscape}},
      {"backspace", {8, scan::kBackspace}},  {"tab", {9, scan::kTab}},         {"space", {32, 0x39}},
      {"up", {0, scan::kUp}},                {"down", {0, scan::kDown}},       {"left", {0, scan::kLeft}},
      {"right", {0, scan::kRight}},          {"home", {0, scan::kHome}},       {"end", {0, scan::kEnd}},
      {"pgup", {0, scan::kPageUp}},          {"pgdn", {0, scan::kPageDown}},   {"ins", {0, scan::kInsert}},
      {"del", {0, scan::kDelete}},           {"f11", {0, scan::kF11}},         {"f12", {0, scan::kF12}}};
  if (auto it = kNamed.find(name); it != kNamed.end()) return it->second;
  // F1 to F10 have consecutive scan codes, so "f5" is kF1 + 4. F11 and F12 do not follow on and
  // stand in the table.
  for (int f = 1; f <= 10; ++f) {
    if (name == "f" + std::to_string(f)) return Keystroke{0, static_cast<std::uint8_t>(scan::kF1 + f - 1)};
  }
  // A lone digit is the character typed, not a code: "5" is the key five, while "char:5" is
  // character code 5.
  if (name.size() == 1) {
    const auto c = static_cast<std::uint8_t>(name[0]);
    return Keystroke{c, ScanCodeOfCharacter(c)};
  }
  if (name.rfind("char:", 0) == 0) {
    if (auto code = ParseCode(name.substr(5))) return Keystroke{static_cast<std::uint8_t>(*code), 0};
  }
  if (name.rfind("scan:", 0) == 0) {
    if (auto code = ParseCode(name.substr(5))) return Keystroke{0, static_cast<std::uint8_t>(*code)};
  }
  return std::nullopt;
}

std::optional<HeadlessScript> HeadlessScript::Parse(const std::string& text, std::string* error) {
  // Times beyond this (a year) would not fit the tick count; no run lasts that long.
  constexpr double kLatestStep = 365.0 * 86400000;
  HeadlessScript script;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  double previous = 0;
  auto fail = [&](const std::string& reason) -> std::optional<HeadlessScript> {
    if (error) *error = "line " + std::to_string(number) + ": " + reason;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    // Blank lines and comments count too, so an error names the line as an editor shows it.
    ++number;
    // Text with CR LF line ends would otherwise carry the CR into key names, typed lines and file
    // names.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line.substr(first));
    std::string when, verb;
    words >> when >> verb;
    const bool relative = !when.empty() && when[0] == '+';
    char* end = nullptr;
    const std::string digits = relative ? when.substr(1) : when;
    const double ms = std::strtod(digits.c_str(), &end);
    // NaN and infinity would read as times too, and neither has a place in the time order.
    if (digits.empty() || *end != '\0' || !std::isfinite(ms) || ms < 0) {
      return fail("a time in milliseconds comes first, not \"" + when + "\"");
    }
    // After a step at 1500, "+250" gives 1750. The sum is kept in milliseconds and not in ticks,
    // so a long chain of relative steps does not gather rounding errors.
    const double at = relative ? previous + ms : ms;
    if (at > kLatestStep) return fail("a step more than a year after the start");
    if (at < previous) return fail("steps must be in time order");
    previous = at;
    std::string rest;
    std::getline(words, rest);
    // Only the one separating space goes. Any further spaces belong to the text, so a typed line
    // can begin with a space, and "key" followed by two spaces is the space key.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    ScriptEvent event;
    event.at = MillisecondsToTicks(at);
    if (verb == "key") {
      auto key = KeystrokeByName(rest);
      if (!key) return fail("unknown key \"" + rest + "\"");
      event.kind = ScriptEvent::Kind::kKey;
      event.key = *key;
    } else if (verb == "type") {
      event.kind = ScriptEvent::Kind::kTypedLine;
      event.text = rest;
    } else if (verb == "eof") {
      event.kind = ScriptEvent::Kind::kEndOfInput;
    } else if (verb == "snapshot" || verb == "console") {
      if (rest.empty()) return fail(verb + " needs a file name");
      event.kind = verb == "snapshot" ? ScriptEvent::Kind::kSnapshot : ScriptEvent::Kind::kConsoleDump;
      event.text = rest;
    } else if (verb == "end") {
      event.kind = ScriptEvent::Kind::kEnd;
    } else {
      return fail("unknown step \"" + verb + "\"");
    }
    // Appending keeps steps with equal times in the order of the text.
    script.events.push_back(std::move(event));
  }
  return script;
}

namespace {
void AddInOrder(std::vector<ScriptEvent>& events, ScriptEvent event) {
  // Finds the place after all steps with the same time, so ties run in the order they were added.
  // The list must already be sorted.
  auto at = std::upper_bound(events.begin(), events.end(), event.at,
                             [](Ticks t, const ScriptEvent& e) { return t < e.at; });
  events.insert(at, std::move(event));
}
}  // namespace

namespace {
ScriptEvent MakeEvent(ScriptEvent::Kind kind, double milliseconds) {
  ScriptEvent e;
  e.kind = kind;
  // A negative time becomes the start of the run here, where Parse would refuse it.
  e.at = MillisecondsToTicks(milliseconds);
  return e;
}
}  // namespace

HeadlessScript& HeadlessScript::Key(double milliseconds, Keystroke key) {
  ScriptEvent e = MakeEvent(ScriptEvent::Kind::kKey, milliseconds);
  e.key = key;
  AddInOrder(events, std::move(e));
  return *this;
}

HeadlessScript& HeadlessScript::Type(double milliseconds, std::string line) {
  ScriptEvent e = MakeEvent(ScriptEvent::Kind::kTypedLine, milliseconds);
  e.text = std::move(line);
  AddInOrder(events, std::move(e));
  return *this;
}

HeadlessScript& HeadlessScript::EndOfInput(double milliseconds) {
  AddInOrder(events, MakeEvent(ScriptEvent::Kind::kEndOfInput, milliseconds));
  return *this;
}

HeadlessScript& HeadlessScript::End(double milliseconds) {
  AddInOrder(events, MakeEvent(ScriptEvent::Kind::kEnd, milliseconds));
  return *this;
}

}  // namespace tipsnake
