/*
 * Turns the text of a session file into a Session and refuses anything that departs from the
 * format. ReadFile loads the bytes and hands them to Parse; Parse and ParseUnfinished both run
 * ParseText, which differs between them only in where the text may stop. ParseText takes lines
 * from a LineReader in the fixed order of the format, and ParseEvent decodes each event line by
 * splitting off words from its front. The small parsers report failure as false or as a message,
 * and ParseText puts the line number in front.
 */
#include "session/session_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <system_error>

#include "session/promille_text.h"

namespace tipsnake::session {

namespace {

// Hands out views into the text without copying, so the text must outlive the lines. The number
// counts lines already handed out, which makes Where() name the line read last.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line without its end; false at the end of the text or for a line too long.
  bool Next(std::string_view& line, std::string* error) {
    if (pos_ >= text_.size()) return false;
    // Without a further newline, find gives npos and min turns it into the end of the text, so a
    // last line with no line end still counts.
    const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
    ++number_;
    if (end - pos_ > kMaxLineLength) {
      *error = Where() + "longer than " + std::to_string(kMaxLineLength) + " characters";
      // Nothing can be read after an overlong line: the position jumps to the end, and the message
      // set here tells this case from a plain end of text.
      pos_ = text_.size();
      return false;
    }
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // May land one past the end of the text when the last line has no newline, which is why the
    // end tests use >= and come before any substr.
    pos_ = end + 1;
    return true;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  std::string Where() const { return "line " + std::to_string(number_) + ": "; }
  // Where the next line would be: the one a file cut off after the last line lacks.
  std::string WhereNext() const { return "line " + std::to_string(number_ + 1) + ": "; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

// Splits off the next word (up to a space); the rest stays in `line`.
std::string_view Word(std::string_view& line) {
  // For "12 300 key" this returns "12" and leaves "300 key". Two spaces in a row give an empty
  // word, which Number and Hex refuse.
  const std::size_t space = line.find(' ');
  const std::string_view word = line.substr(0, space);
  line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
  return word;
}

// Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so the conversion cannot
// overflow. The digit test also keeps out signs and spaces. `value` may already be overwritten
// when a number above `max` is refused.
bool Number(std::string_view word, std::uint64_t max, std::uint64_t& value) {
  if (word.empty() || word.size() > 19 || word.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  return result.ec == std::errc{} && result.ptr == word.data() + word.size() && value <= max;
}

// Exactly 16 lower-case digits, the full width of 64 bits; a shorter sum must be padded with
// zeros.
bool Hex(std::string_view word, std::uint64_t& value) {
  if (word.size() != 16 || word.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
  return std::from_chars(word.data(), word.data() + word.size(), value, 16).ec == std::errc{};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes the quoting: printable ASCII stands for itself and every other byte must come as \xHH, as
// must a quote (\x22) and a backslash (\x5c) inside the text. At least two characters are required
// so that a lone quote does not serve as both ends. On failure `out` may hold part of the text.
bool Unquote(std::string_view text, std::string& out) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return false;
    if (c != '\\') {
      // The casts matter where char is signed: a byte such as 0xE9 would otherwise compare as a
      // negative number.
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
      out += c;
      continue;
    }
    // An escape fills i to i + 3 and the closing quote needs a place after it. In "\x41" with its
    // quotes the size is 6 and i is 1, so 5 < 6 passes and the result is 4 * 16 + 1 = 65, the
    // letter A; with one digit fewer the size is 5 and it is refused.
    if (i + 4 >= text.size() || text[i + 1] != 'x') return false;
    const int high = HexDigit(text[i + 2]), low = HexDigit(text[i + 3]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return true;
}

// Keeps a missing file (nullopt) apart from an empty one, which is written as two quotes and gives
// an empty string.
bool QuotedOrMissing(std::string_view text, std::optional<std::string>& out) {
  if (text == "missing") {
    out.reset();
    return true;
  }
  std::string bytes;
  if (!Unquote(text, bytes)) return false;
  out = std::move(bytes);
  return true;
}

// One event line; "" when it is one, otherwise what is wrong with it.
std::string ParseEvent(std::string_view line, Event& e) {
  std::uint64_t value = 0;
  if (!Number(Word(line), kMaxCalls, e.call)) return "not an event (a call number up to " + std::to_string(kMaxCalls) + " first)";
  if (!Number(Word(line), kMaxTicks, e.at)) return "the time is not a number of ticks up to " + std::to_string(kMaxTicks);
  const std::string_view kind = Word(line);
  // Reads one number per wanted target, each within its own maximum, and then insists that nothing
  // is left. "key 65" fails because the second word is empty, "key 65 30 1" because a word
  // remains.
  const auto fields = [&](std::initializer_list<std::pair<std::uint64_t*, std::uint64_t>> wanted) {
    for (const auto& [target, max] : wanted) {
      if (!Number(Word(line), max, *target)) return false;
    }
    return line.empty();
  };
  if (kind == "key") {
    std::uint64_t character = 0, scanCode = 0;
    if (!fields({{&character, 255}, {&scanCode, 255}})) return "a key needs a character code and a scan code, each 0..255";
    e.kind = Event::Kind::kKey;
    e.key = Keystroke{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scanCode)};
  } else if (kind == "line") {
    // The whole rest of the line goes to Unquote, not just one word, since a typed line may
    // contain spaces.
    if (!Unquote(line, e.text)) return "a typed line must be one quoted string";
    e.kind = Event::Kind::kLine;
  } else if (kind == "input-ended") {
    if (!line.empty()) return "input-ended takes nothing after it";
    e.kind = Event::Kind::kInputEnded;
  } else if (kind == "time") {
    std::uint64_t h = 0, m = 0, s = 0, c = 0;
    if (!fields({{&h, 23}, {&m, 59}, {&s, 59}, {&c, 99}})) return "a time needs hours 0..23, minutes, seconds 0..59 and hundredths 0..99";
    e.kind = Event::Kind::kTime;
    e.time = TimeOfDay{static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(c)};
  } else if (kind == "frame") {
    if (!Number(Word(line), kMaxCalls, e.retrace) || !Hex(Word(line), e.checksum) || !line.empty()) {
      return "a frame needs a retrace number and a 16-digit checksum";
    }
    e.kind = Event::Kind::kFrame;
  } else if (kind == "screen") {
    if (!Hex(Word(line), e.checksum) || !line.empty()) return "a screen needs a 16-digit checksum";
    e.kind = Event::Kind::kScreen;
  } else if (kind == "game") {
    // The promille stays text as it was written and is not turned into a number here.
    const std::string_view promille = Word(line);
    if (promille.empty() || promille.size() > 32 || !IsPromilleText(promille) || !line.empty()) {
      return "a game needs its promille";
    }
    e.kind = Event::Kind::kGame;
    e.text = std::string(promille);
  } else if (kind == "stop") {
    if (!line.empty()) return "stop takes nothing after it";
    e.kind = Event::Kind::kStop;
  } else if (kind == "error") {
    // The order counts: Word must take the code off the line before Unquote sees the rest, which
    // is the location.
    if (!Number(Word(line), 255, value) || !Unquote(line, e.text)) return "an error needs a code 0..255 and a quoted location";
    e.kind = Event::Kind::kError;
    e.code = static_cast<int>(value);
  } else {
    return "unknown event \"" + std::string(kind.substr(0, 40)) + "\"";
  }
  return "";
}

// Where the text may stop: kEnd demands the end line and the final scores, kLastEvent accepts a
// stop after any line from "events" on.
enum class Until { kEnd, kLastEvent };

// Declared ahead because the two public functions below call it before its definition.
std::optional<Session> ParseText(std::string_view text, std::string* error, Until until);

}  // namespace

std::optional<Session> Parse(std::string_view text, std::string* error) { return ParseText(text, error, Until::kEnd); }

// Cuts the text after its last newline, so a half-written last line is never parsed. Without any
// newline rfind gives npos, npos + 1 is 0, and ParseText reports the empty text.
std::optional<Session> ParseUnfinished(std::string_view text, std::string* error) {
  return ParseText(text.substr(0, text.rfind('\n') + 1), error, Until::kLastEvent);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  // The last block is usually short: read then fails but gcount is still above zero, so its bytes
  // are added before the loop ends. Checking the limit after each block keeps at most one block
  // more than `limit` in memory.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) return std::nullopt;
  }
  return bytes;
}

namespace {

std::optional<Session> ParseText(std::string_view text, std::string* error, Until until) {
  std::string ignored;
  if (!error) error = &ignored;
  if (text.empty()) {
    *error = "the file is empty";
    return std::nullopt;
  }
  if (text.size() > kMaxFileBytes) {
    *error = "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return std::nullopt;
  }
  LineReader reader(text);
  std::string_view line;
  // Returns nullopt so that callers can write "return fail(...)"; the message names the line read
  // last.
  const auto fail = [&](const std::string& what) {
    *error = reader.Where() + what;
    return std::nullopt;
  };
  // Next fails either for an overlong line, with a message, or at the end of the text, without
  // one. An empty message therefore means the text ran out, and the line that should have come
  // next is named.
  const auto next = [&](const char* expected) {
    if (reader.Next(line, error)) return true;
    if (error->empty()) *error = reader.WhereNext() + "the file ends before " + std::string(expected) + " (it is cut off)";
    return false;
  };
  // `next` tells its two failures apart by whether a message is set, so text left over from an
  // earlier call must go first.
  error->clear();
  Session s;
  if (!next("its first line")) return std::nullopt;
  if (line != kFormatLine) return fail("not a Tipsnake session file (it must start with \"" + std::string(kFormatLine) + "\")");
  if (!next("the version line")) return std::nullopt;
  if (line.substr(0, 8) != "version ") return fail("the version line is missing");
  // Any printable version is accepted here; whether it matches this program is decided by
  // CheckCompatible, which can then say which version made the recording.
  s.version = std::string(line.substr(8));
  // A version is printable text: a line end or other control character in it would not be read
  // back as it was written.
  if (std::any_of(s.version.begin(), s.version.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b >= 0x7F;
      })) {
    return fail("the version must be printable text");
  }
  if (!next("the data checksums")) return std::nullopt;
  while (line.substr(0, 5) == "data ") {
    std::string_view rest = line.substr(5);
    DataChecksum d;
    d.name = std::string(Word(rest));
    // The number of entries so far is the index of the name that must come next. The size test
    // comes first, so a surplus data line fails before it can index past the end of kDataFiles.
    if (s.data.size() >= kDataFiles.size() || d.name != kDataFiles[s.data.size()]) {
      return fail("the data files must be " + std::string(kDataFiles[0]) + " .. " + std::string(kDataFiles.back()) + " in order");
    }
    if (rest != "missing") {
      std::uint64_t sum = 0;
      if (!Hex(rest, sum)) return fail("a data checksum is 16 hexadecimal digits or \"missing\"");
      d.checksum = sum;
    }
    s.data.push_back(std::move(d));
    if (!next("the starting scores")) return std::nullopt;
  }
  // The loop stops at the first line that is not a data line and leaves it in `line`, so the
  // scores are checked without reading on. The argument loop hands over to "events" in the same
  // way.
  if (s.data.size() != kDataFiles.size()) return fail("the data checksums are incomplete");
  if (line.substr(0, 7) != "scores " || !QuotedOrMissing(line.substr(7), s.scores)) {
    return fail("the starting high-score file must follow the data checksums (quoted or \"missing\")");
  }
  if (!next("the events")) return std::nullopt;
  while (line.substr(0, 9) == "argument ") {
    if (s.arguments.size() == kMaxArguments) return fail("more than " + std::to_string(kMaxArguments) + " arguments");
    std::string argument;
    if (!Unquote(line.substr(9), argument)) return fail("an argument must be one quoted string");
    s.arguments.push_back(std::move(argument));
    if (!next("the events")) return std::nullopt;
  }
  if (line != "events") return fail("\"events\" must follow the head of the file");
  Ticks lastAt = 0;
  std::uint64_t lastCall = 0, lastRetrace = 0;
  // Ends an unfinished session with the numbers of its last event, or zeros when there is none.
  // The exit code and final scores keep their defaults. It moves the session out, so it may only
  // be used to return.
  const auto cutOff = [&] {
    s.calls = lastCall;
    s.retraces = lastRetrace;
    return std::optional<Session>(std::move(s));
  };
  for (;;) {
    // Must come before `next`, which would report the missing end line as an error.
    if (until == Until::kLastEvent && reader.AtEnd()) return cutOff();
    if (!next("its end line")) return std::nullopt;
    if (line.substr(0, 4) == "end ") {
      if (until == Until::kEnd) break;
      // The numbers on the end line are not read in this mode. A further line after it means the
      // file was not cut off there, so it is refused and belongs to Parse.
      if (!reader.AtEnd()) return fail("the session has its end line");
      return cutOff();  // cut off after the end line: what the events brought is all there
    }
    Event e;
    const std::string problem = ParseEvent(line, e);
    if (!problem.empty()) return fail(problem);
    // Equal numbers are fine, because one call can bring several events; the same goes for the
    // clock below.
    if (e.call < lastCall) return fail("the call numbers go backwards");
    if (e.at < lastAt) return fail("the time goes backwards");
    // The last retrace starts at 0, so the checks must read 70, 140, 210 and so on.
    if (e.kind == Event::Kind::kFrame) {
      // A recording checks every 70th retrace, none left out.
      if (e.retrace != lastRetrace + kFrameCheckEvery) return fail("the frame checks are out of order");
      lastRetrace = e.retrace;
    }
    lastCall = e.call;
    lastAt = e.at;
    s.events.push_back(std::move(e));
  }
  std::string_view rest = line.substr(4);
  std::uint64_t exitCode = 0;
  if (!Number(Word(rest), kMaxCalls, s.calls) || !Number(Word(rest), kMaxCalls, s.retraces) ||
      !Number(Word(rest), 255, exitCode) || !rest.empty()) {
    return fail("the end line needs the number of calls and of retraces and the exit code 0..255");
  }
  s.exitCode = static_cast<int>(exitCode);
  // The totals may exceed the last event's numbers, since calls and retraces can pass without an
  // event.
  if (lastCall > s.calls || lastRetrace > s.retraces) return fail("events after the end of the session");
  // Every 70th retrace of the session has its frame check in the file, so a count of retraces
  // is only as large as the file's frame lines back.
  if (s.retraces - s.retraces % kFrameCheckEvery != lastRetrace) {
    // With 150 retraces, 150 - 150 % 70 = 140 must be the last check. A file that stops at 70 gets
    // the message that 150 retraces need 2 frame checks and the file has 1.
    return fail(std::to_string(s.retraces) + " retraces need " + std::to_string(s.retraces / kFrameCheckEvery) +
                " frame checks, the file has " + std::to_string(lastRetrace / kFrameCheckEvery));
  }
  if (!next("the final scores")) return std::nullopt;
  if (line.substr(0, 13) != "final-scores " || !QuotedOrMissing(line.substr(13), s.finalScores)) {
    return fail("the final high-score file must follow the end line (quoted or \"missing\")");
  }
  // Blank lines at the end are allowed. The end of the text is ruled out first, so Next can only
  // fail here for an overlong line, and then it has set the message itself.
  while (!reader.AtEnd()) {
    if (!reader.Next(line, error)) return std::nullopt;
    if (!line.empty()) return fail("text after the end of the session");
  }
  return s;
}

}  // namespace

// Asking for the size first gives an oversized file its own message without reading it.
// ReadWholeFile applies the same limit again, which covers a file that grows in between.
std::optional<Session> ReadFile(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    *error = "cannot read " + path.string() + ": " + ec.message();
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    *error = "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return std::nullopt;
  }
  const auto text = ReadWholeFile(path, kMaxFileBytes);
  if (!text) {
    *error = "cannot read " + path.string();
    return std::nullopt;
  }
  return Parse(*text, error);
}

}  // namespace tipsnake::session
