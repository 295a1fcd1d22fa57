/*
 * Records what a host hands the game during a run and plays it back later, checking that the
 * program behaves the same. RecordingHost wraps the real host, numbers the counted calls and
 * stores what each brought as events; Format and Parse turn the session into text and back.
 * ReplayHost counts the same calls and feeds the events in at their numbers, and a mismatch throws
 * ReplayDiverged. Both hosts must count the same methods, and LocalTime and GameOver are counted
 * in neither. A recording's counts, exit code and final scores enter the session in Finish.
 */
#include "platform/session_recording.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/pc.h"
#include "platform/run_time_error.h"

namespace tipsnake::session {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// Gives nothing both when the file cannot be opened and when it exceeds the limit. An empty file
// gives an empty string, so it stays distinct from a missing one.
std::optional<std::string> ReadWhole(const std::filesystem::path& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  // The last read usually comes up short and fails, yet has put bytes into the buffer; gcount
  // keeps them from being lost.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) return std::nullopt;
  }
  return bytes;
}

// A view without a copy: the text must outlive it.
std::span<const std::uint8_t> BytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string Hex64(std::uint64_t value) {
  // Sixteen digits and the closing zero. The leading zeros are needed, because Hex accepts exactly
  // 16 digits.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// A quoted string: printable ASCII as it is, everything else (and " and \) as \xNN.
std::string Quote(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Since line ends and quotes are escaped, any bytes fit on one line and the closing quote is
    // unmistakable. A line feed becomes \x0a and a quote becomes \x22.
    if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
      out += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", b);
      out += escape;
    }
  }
  return out + "\"";
}

// The bare word stands for no file; a file that contains that word is written in quotes.
std::string QuoteOrMissing(const std::optional<std::string>& bytes) { return bytes ? Quote(*bytes) : "missing"; }

// Each line starts with the call number and the time, then the kind and its fields. ParseEvent
// reads the same layout, so the two must change together.
std::string EventLine(const Event& e) {
  std::string line = std::to_string(e.call) + " " + std::to_string(e.at) + " ";
  switch (e.kind) {
    case Event::Kind::kKey:
      return line + "key " + std::to_string(e.key.character) + " " + std::to_string(e.key.scanCode);
    case Event::Kind::kLine: return line + "line " + Quote(e.text);
    case Event::Kind::kInputEnded: return line + "input-ended";
    case Event::Kind::kTime:
      return line + "time " + std::to_string(e.time.hours) + " " + std::to_string(e.time.minutes) + " " +
             std::to_string(e.time.seconds) + " " + std::to_string(e.time.hundredths);
    case Event::Kind::kFrame: return line + "frame " + std::to_string(e.retrace) + " " + Hex64(e.checksum);
    case Event::Kind::kGame: return line + "game " + e.text;
    case Event::Kind::kStop: return line + "stop";
    case Event::Kind::kError: return line + "error " + std::to_string(e.code) + " " + Quote(e.text);
  }
  return line;
}

// ---- parsing ----

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line without its end; false at the end of the text or for a line too long.
  bool Next(std::string_view& line, std::string* error) {
    if (pos_ >= text_.size()) return false;
    // find gives npos when the last line has no line end; min turns that into the end of the text.
    const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
    ++number_;
    if (end - pos_ > kMaxLineLength) {
      *error = Where() + "longer than " + std::to_string(kMaxLineLength) + " characters";
      // Moving to the end makes later calls return false as well.
      pos_ = text_.size();
      return false;
    }
    line = text_.substr(pos_, end - pos_);
    // Accepts files whose line ends were turned into carriage return and line feed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // May land one past the size of the text, which is why the tests for the end use >=.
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
  // Just one space is taken off, so two in a row give an empty word, which Number and Hex refuse.
  const std::size_t space = line.find(' ');
  const std::string_view word = line.substr(0, space);
  line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
  return word;
}

bool Number(std::string_view word, std::uint64_t max, std::uint64_t& value) {
  // Nineteen digits always fit in 64 bits, so overflow cannot occur. Signs and blanks are refused
  // by the digit test.
  if (word.empty() || word.size() > 19 || word.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  return result.ec == std::errc{} && result.ptr == word.data() + word.size() && value <= max;
}

bool Hex(std::string_view word, std::uint64_t& value) {
  // Lower case only, as Hex64 writes it; 16 digits fill the 64 bits exactly.
  if (word.size() != 16 || word.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
  return std::from_chars(word.data(), word.data() + word.size(), value, 16).ec == std::errc{};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unquote(std::string_view text, std::string& out) {
  // The length test keeps a single quote character from serving as both the opening and the
  // closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return false;
    if (c != '\\') {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
      out += c;
      continue;
    }
    // An escape takes four characters and must leave the closing quote outside: in a text of 6
    // characters, "\x41" with its quotes, i is 1 and i + 4 is 5, the last position.
    if (i + 4 >= text.size() || text[i + 1] != 'x') return false;
    const int high = HexDigit(text[i + 2]), low = HexDigit(text[i + 3]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    // The loop's own step adds the fourth character.
    i += 3;
  }
  return true;
}

bool QuotedOrMissing(std::string_view text, std::optional<std::string>& out) {
  if (text == "missing") {
    out.reset();
    return true;
  }
  std::string bytes;
  // Unquote fills a local string, so the caller's value is untouched when the text is malformed.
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
  // Reads one number for each target, checks it against its own maximum and then demands that
  // nothing is left on the line.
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
  } else if (kind == "game") {
    const std::string_view promille = Word(line);
    double parsed = 0;
    // The number is parsed just to check it. The event keeps the text, because the replay compares
    // the digits as written.
    const auto result = std::from_chars(promille.data(), promille.data() + promille.size(), parsed);
    if (promille.empty() || promille.size() > 32 || result.ec != std::errc{} ||
        result.ptr != promille.data() + promille.size() || !line.empty()) {
      return "a game needs its promille";
    }
    e.kind = Event::Kind::kGame;
    e.text = std::string(promille);
  } else if (kind == "stop") {
    if (!line.empty()) return "stop takes nothing after it";
    e.kind = Event::Kind::kStop;
  } else if (kind == "error") {
    if (!Number(Word(line), 255, value) || !Unquote(line, e.text)) return "an error needs a code 0..255 and a quoted location";
    e.kind = Event::Kind::kError;
    e.code = static_cast<int>(value);
  } else {
    // The name is cut to 40 characters to keep the message short, whatever the file holds.
    return "unknown event \"" + std::string(kind.substr(0, 40)) + "\"";
  }
  return "";
}

}  // namespace

// The 64-bit FNV-1a hash: XOR first, then multiply, with the product wrapping at 64 bits. Passing
// an earlier result as the hash continues it, so several pieces can be hashed as one.
std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
  for (std::uint8_t b : bytes) hash = (hash ^ b) * kFnvPrime;
  return hash;
}

// Covers the display window and then the palette entries in order, so a frame with the same pixels
// in other colours gets another checksum.
std::uint64_t FrameChecksum(Pc& pc) {
  std::uint64_t hash = Fnv1a64(pc.DisplayWindow());
  for (const DacEntry& e : pc.vga().Dac()) {
    const std::uint8_t rgb[3] = {e.red, e.green, e.blue};
    hash = Fnv1a64(rgb, hash);
  }
  return hash;
}

// The order of the lines is fixed, and Parse demands it: first line, version, data checksums,
// scores, arguments, events, end line, final scores.
std::string Format(const Session& s) {
  std::string out;
  const auto line = [&out](const std::string& text) { out += text + "\n"; };
  line(std::string(kFormatLine));
  line("version " + s.version);
  for (const DataChecksum& d : s.data) line("data " + d.name + " " + (d.checksum ? Hex64(*d.checksum) : "missing"));
  line("scores " + QuoteOrMissing(s.scores));
  for (const std::string& a : s.arguments) line("argument " + Quote(a));
  line("events");
  for (const Event& e : s.events) line(EventLine(e));
  line("end " + std::to_string(s.calls) + " " + std::to_string(s.retraces) + " " + std::to_string(s.exitCode));
  line("final-scores " + QuoteOrMissing(s.finalScores));
  return out;
}

// Accepts only a complete and consistent session and otherwise names the line at fault. The error
// pointer may be null. Limits on size, line length, numbers and arguments are checked as the text
// is read, so a damaged file is refused early.
std::optional<Session> Parse(std::string_view text, std::string* error) {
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
  // Where() names the line read last, so this fits faults found in a line; next handles lines that
  // are not there.
  const auto fail = [&](const std::string& what) {
    *error = reader.Where() + what;
    return std::nullopt;
  };
  const auto next = [&](const char* expected) {
    if (reader.Next(line, error)) return true;
    // The reader has filled in the message if the line was too long. An empty message means the
    // text ran out, and this relies on error having been cleared before the first read.
    if (error->empty()) *error = reader.WhereNext() + "the file ends before " + std::string(expected) + " (it is cut off)";
    return false;
  };
  // The caller's string may still hold an old message, which next would take for one from the
  // reader.
  error->clear();
  Session s;
  if (!next("its first line")) return std::nullopt;
  if (line != kFormatLine) return fail("not a Tipsnake session file (it must start with \"" + std::string(kFormatLine) + "\")");
  if (!next("the version line")) return std::nullopt;
  if (line.substr(0, 8) != "version ") return fail("the version line is missing");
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
    // The number of entries read so far says which name must come now. The size is tested first,
    // so an extra line cannot index past kDataFiles.
    if (s.data.size() >= kDataFiles.size() || d.name != kDataFiles[s.data.size()]) {
      return fail("the data files must be " + std::string(kDataFiles[0]) + " .. " + std::string(kDataFiles.back()) + " in order");
    }
    if (rest != "missing") {
      std::uint64_t sum = 0;
      if (!Hex(rest, sum)) return fail("a data checksum is 16 hexadecimal digits or \"missing\"");
      d.checksum = sum;
    }
    s.data.push_back(std::move(d));
    // Reads one line ahead: the loop ends on the first line that is not a data line, and that line
    // is then checked as the scores.
    if (!next("the starting scores")) return std::nullopt;
  }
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
  for (;;) {
    if (!next("its end line")) return std::nullopt;
    if (line.substr(0, 4) == "end ") break;
    Event e;
    const std::string problem = ParseEvent(line, e);
    if (!problem.empty()) return fail(problem);
    // Equal numbers are allowed, because one call can bring several events, such as two keys. The
    // same goes for equal times.
    if (e.call < lastCall) return fail("the call numbers go backwards");
    if (e.at < lastAt) return fail("the time goes backwards");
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
  // The words are taken from left to right, as || evaluates its operands in order: calls,
  // retraces, exit code.
  if (!Number(Word(rest), kMaxCalls, s.calls) || !Number(Word(rest), kMaxCalls, s.retraces) ||
      !Number(Word(rest), 255, exitCode) || !rest.empty()) {
    return fail("the end line needs the number of calls and of retraces and the exit code 0..255");
  }
  s.exitCode = static_cast<int>(exitCode);
  if (lastCall > s.calls || lastRetrace > s.retraces) return fail("events after the end of the session");
  // Every 70th retrace of the session has its frame check in the file, so a count of retraces
  // is only as large as the file's frame lines back.
  if (s.retraces - s.retraces % kFrameCheckEvery != lastRetrace) {
    // With a check every 70 retraces, a session of 150 must have its last check at 140: 150 less
    // the remainder 10. The message would then ask for 2 checks.
    return fail(std::to_string(s.retraces) + " retraces need " + std::to_string(s.retraces / kFrameCheckEvery) +
                " frame checks, the file has " + std::to_string(lastRetrace / kFrameCheckEvery));
  }
  if (!next("the final scores")) return std::nullopt;
  if (line.substr(0, 13) != "final-scores " || !QuotedOrMissing(line.substr(13), s.finalScores)) {
    return fail("the final high-score file must follow the end line (quoted or \"missing\")");
  }
  // Blank lines at the end are let through.
  while (!reader.AtEnd()) {
    if (!reader.Next(line, error)) return std::nullopt;
    if (!line.empty()) return fail("text after the end of the session");
  }
  return s;
}

// Unlike Parse, this needs a valid error pointer.
std::optional<Session> ReadFile(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    *error = "cannot read " + path.string() + ": " + ec.message();
    return std::nullopt;
  }
  // A file that is too large is turned away before any of it is loaded. ReadWhole gets the same
  // limit again, as the file may have grown since.
  if (size > kMaxFileBytes) {
    *error = "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return std::nullopt;
  }
  const auto text = ReadWhole(path, kMaxFileBytes);
  if (!text) {
    *error = "cannot read " + path.string();
    return std::nullopt;
  }
  return Parse(*text, error);
}

bool WriteFile(const std::filesystem::path& path, const Session& session, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string text = Format(session);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Small writes stay in the stream's buffer; without the flush, a full disk would go unnoticed by
  // the check below.
  out.flush();
  if (!out) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

std::optional<std::string> ReadScores(const std::filesystem::path& folder) {
  // A quoted byte takes up to four characters, and 64 are set aside for the line's keyword and
  // quotes. A score file within this limit therefore always fits on a line that Parse accepts. A
  // larger one is treated as missing.
  return ReadWhole(folder / std::string(kScoreFile), (kMaxLineLength - 64) / 4);
}

// Takes stock of the folder before the game runs: a checksum for each data file and the full
// contents of the score file, which the game may change.
Session Begin(const std::filesystem::path& folder, std::vector<std::string> arguments) {
  Session s;
  for (std::string_view name : kDataFiles) {
    DataChecksum d{std::string(name), std::nullopt};
    if (auto bytes = ReadWhole(folder / std::string(name), kMaxFileBytes)) d.checksum = Fnv1a64(BytesOf(*bytes));
    s.data.push_back(std::move(d));
  }
  s.scores = ReadScores(folder);
  // Arguments beyond the limit are cut off, since Parse would refuse the file with them.
  arguments.resize(std::min(arguments.size(), kMaxArguments));
  s.arguments = std::move(arguments);
  return s;
}

// Returns an empty string when the session can be replayed with this program and folder, otherwise
// the reason. The session must list its data files as Begin and Parse do, because the two lists
// are compared by position.
std::string CheckCompatible(const Session& session, const std::filesystem::path& folder) {
  if (session.version != kProgramVersion) {
    return "the session was recorded by version \"" + session.version + "\"; this is \"" + std::string(kProgramVersion) + "\"";
  }
  // Begin reads the score file too, but it is not compared: the replay starts from the scores
  // stored in the session.
  const Session here = Begin(folder, {});
  for (std::size_t i = 0; i < here.data.size(); ++i) {
    if (here.data[i] == session.data[i]) continue;
    const std::string& name = here.data[i].name;
    // Once the entries differ, at most one checksum can be absent, so the three messages cover the
    // file being new, gone or changed.
    if (!session.data[i].checksum) return "the session was recorded without " + name + ", which is in " + folder.string();
    if (!here.data[i].checksum) return "the session was recorded with " + name + ", which is missing in " + folder.string();
    return "the data file " + name + " in " + folder.string() + " is not the one the session was recorded with";
  }
  return "";
}

bool PrepareScratchFolder(const Session& session, const std::filesystem::path& folder,
                          const std::filesystem::path& scratch, std::string* error) {
  std::error_code ec;
  // The result is not looked at here; if the folder could not be made, the first copy or write
  // into it fails and is reported.
  std::filesystem::create_directories(scratch, ec);
  for (const DataChecksum& d : session.data) {
    // A data file missing at recording time stays missing in the scratch folder, so the replayed
    // program meets the same situation.
    if (!d.checksum) continue;
    std::filesystem::copy_file(folder / d.name, scratch / d.name, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy " + d.name + " into " + scratch.string() + ": " + ec.message();
      return false;
    }
  }
  if (session.scores) {
    std::ofstream out(scratch / std::string(kScoreFile), std::ios::binary | std::ios::trunc);
    out.write(session.scores->data(), static_cast<std::streamsize>(session.scores->size()));
    if (!out) {
      *error = "cannot write the high-score file into " + scratch.string();
      return false;
    }
  }
  return true;
}

// ---- recording ----

void RecordingHost::Attach(Pc& pc) {
  pc_ = &pc;
  inner_.Attach(pc);
}

// Stamps the event with the current call number and the real host's time. Called outside Counted,
// it uses the number of the last counted call, and the replay expects just that.
void RecordingHost::Add(Event event) {
  event.call = calls_;
  event.at = inner_.Now();
  session_.events.push_back(std::move(event));
}

// Runs one host call under a new number and records what it brought. The number goes up before the
// call, so the first call is 1 and its events carry 1. An exception is recorded too and passed on,
// so the game ends as it would without the recorder.
template <typename F>
void RecordingHost::Counted(F&& call) {
  ++calls_;
  // A copy, needed because the call adds to the buffer itself.
  const KeyboardBuffer before = pc_->keyboard();
  const auto keysArrived = [&] {
    // The hosts only ever add keys at the end of the buffer, and the game takes none during a
    // call: what the buffer holds beyond what it held before came in during this call.
    KeyboardBuffer now = pc_->keyboard();
    // Works on a second copy, so the game's own buffer keeps its keys. With 2 keys before and 3
    // after, two are skipped and the third is recorded.
    for (int i = 0; i < before.Count(); ++i) now.Pop();
    while (!now.Empty()) {
      Event e;
      e.kind = Event::Kind::kKey;
      e.key = now.Pop();
      Add(std::move(e));
    }
  };
  try {
    call();
  } catch (const RunTimeError& error) {
    Event e;
    e.kind = Event::Kind::kError;
    e.code = error.code;
    e.text = error.location;
    Add(std::move(e));
    // Rethrown unchanged; the replay raises the same code and location again at this call.
    throw;
  } catch (...) {
    // Any other exception, such as the program's end when the window closes, becomes a stop.
    Event e;
    e.kind = Event::Kind::kStop;
    Add(std::move(e));
    throw;
  }
  keysArrived();
}

void RecordingHost::WaitUntil(Ticks deadline) { Counted([&] { inner_.WaitUntil(deadline); }); }
void RecordingHost::WaitForKeystroke() { Counted([&] { inner_.WaitForKeystroke(); }); }
void RecordingHost::PollInput() { Counted([&] { inner_.PollInput(); }); }
void RecordingHost::VideoModeSet(std::uint8_t mode) { Counted([&] { inner_.VideoModeSet(mode); }); }

std::optional<std::string> RecordingHost::ReadTypedLine() {
  std::optional<std::string> line;
  // Keys that arrive during the call are recorded inside Counted, so they come before the line
  // event under the same number.
  Counted([&] { line = inner_.ReadTypedLine(); });
  Event e;
  e.kind = line ? Event::Kind::kLine : Event::Kind::kInputEnded;
  if (line) e.text = *line;
  Add(std::move(e));
  return line;
}

void RecordingHost::RetraceBegan() {
  Counted([&] { inner_.RetraceBegan(); });
  // The checksum is taken after the inner host's call and under the same number. The replay must
  // count and compare at the same point.
  if (++retraces_ % kFrameCheckEvery == 0) {
    Event e;
    e.kind = Event::Kind::kFrame;
    e.retrace = retraces_;
    e.checksum = FrameChecksum(*pc_);
    Add(std::move(e));
  }
}

TimeOfDay RecordingHost::LocalTime() {
  Event e;
  e.kind = Event::Kind::kTime;
  e.time = inner_.LocalTime();
  // Not a counted call: the event shares the number of the call before it. The game gets exactly
  // the time that was recorded.
  Add(e);
  return e.time;
}

void RecordingHost::GameOver(double promille) {
  char text[40];
  // Without a precision, to_chars writes the shortest text that reads back as the same number,
  // which makes comparing the text as strict as comparing the value.
  const auto result = std::to_chars(text, text + sizeof text, promille);
  Event e;
  e.kind = Event::Kind::kGame;
  e.text = std::string(text, result.ptr);
  Add(std::move(e));
  inner_.GameOver(promille);
}

void RecordingHost::Finish(int exitCode, const std::filesystem::path& folder) {
  session_.calls = calls_;
  session_.retraces = retraces_;
  // Keeps the low eight bits, the range Parse allows: -1 is stored as 255.
  session_.exitCode = exitCode & 0xFF;
  session_.finalScores = ReadScores(folder);
}

// ---- replaying ----

ReplayHost::ReplayHost(Host& inner, const Session& session, std::filesystem::path dataFolder, bool paced)
    : inner_(inner), session_(session), dataFolder_(std::move(dataFolder)), paced_(paced) {}

void ReplayHost::Attach(Pc& pc) {
  pc_ = &pc;
  inner_.Attach(pc);
}

// Names the screen for a divergence message by comparing the display window with the game's own
// pictures. Missing or short files simply leave fewer pictures to compare.
std::string ReplayHost::ScreenName() {
  if (mode_ != 0x13) return "the text screen";
  static constexpr const char* kNames[] = {"the result screen",  "the title",          "the playfield",
                                           "the hall of fame",   "the main menu",      "the work screen",
                                           "the exit screen",    "the info screen"};
  const auto window = pc_->DisplayWindow();
  const auto archive = ReadWhole(dataFolder_ / "zuvuri.gfx", kMaxFileBytes);
  const auto logo = ReadWhole(dataFolder_ / "zlgr2_a1.dat", kMaxFileBytes);
  std::string best = "a screen that shows none of the pictures";
  std::size_t bestMatches = 64000 / 4;  // a picture must cover a quarter of the screen to name it
  const auto compare = [&](std::string_view pixels, const std::string& name) {
    if (pixels.size() < 64000) return;
    std::size_t matches = 0;
    for (std::size_t i = 0; i < 64000; ++i) matches += static_cast<std::uint8_t>(pixels[i]) == window[i];
    // A picture must beat the best so far, so on a tie the earlier one keeps its name.
    if (matches > bestMatches) bestMatches = matches, best = name;
  };
  for (std::size_t n = 0; archive && n < std::size(kNames); ++n) {
    // Pictures lie 64768 bytes apart, and the first 768 bytes of each are skipped. Picture 2 thus
    // has its pixels from 130304 on.
    const std::size_t offset = n * 64768 + 768;
    if (archive->size() >= offset + 64000) {
      compare(std::string_view(*archive).substr(offset, 64000), std::string(kNames[n]) + " (picture " + std::to_string(n) + ")");
    }
  }
  if (logo) compare(*logo, "the intro logo");
  return best;
}

void ReplayHost::Diverge(const std::string& what) {
  throw ReplayDiverged("the replay differs from the recording at retrace " + std::to_string(retraces_) + " (call " +
                       std::to_string(calls_) + "), on " + ScreenName() + ": " + what);
}

// Replays one counted call. It first checks that no recorded event was left behind, then repeats a
// recorded stop or error, then runs the real call, and finally delivers the keys and lines stored
// under this number. When pace is set and the replay is paced, it waits for the first event's time
// before going on.
template <typename F>
void ReplayHost::Step(F&& call, bool pace) {
  ++calls_;
  if (calls_ > session_.calls) Diverge("the program goes on after the recorded session ended");
  const Event* e = Next();
  // Keys and lines were consumed in the call that brought them, so what is left from an earlier
  // call is something the program should have asked for and did not.
  if (e && e->call < calls_) {
    Diverge(e->kind == Event::Kind::kTime ? "the recorded program asked for the time here" : "the recorded program ended a game here");
  }
  if (e && e->call == calls_ && e->kind == Event::Kind::kStop) {
    // The event is consumed before the throw, so Finish finds nothing left over.
    ++next_;
    throw ProgramEnd{session_.exitCode};
  }
  if (e && e->call == calls_ && e->kind == Event::Kind::kError) {
    ++next_;
    RaiseRunTimeError(e->code, e->text);
  }
  // Keys typed at the real keyboard meanwhile are thrown away with the buffer's state.
  const KeyboardBuffer saved = pc_->keyboard();
  try {
    // The wait uses the inner host's clock and is skipped when that moment has already passed.
    if (pace && paced_ && e && e->call == calls_ && e->at > inner_.Now()) inner_.WaitUntil(e->at);
    call();
  } catch (const ProgramEnd&) {
    interrupted_ = true;  // the window was closed: the replay stops here
    throw;
  }
  // Restored before the recorded keys are pushed, so the buffer holds what the recorded program
  // had and nothing typed now.
  pc_->keyboard() = saved;
  for (e = Next(); e && e->call == calls_; e = Next()) {
    switch (e->kind) {
      case Event::Kind::kKey: pc_->keyboard().Push(e->key); break;
      // Two levels of optional: the outer one says that the call brought an answer, the inner one
      // whether that was a line or the end of the input.
      case Event::Kind::kLine: typed_ = std::optional<std::string>(e->text); break;
      case Event::Kind::kInputEnded: typed_ = std::optional<std::string>(); break;
      case Event::Kind::kFrame: break;  // checked by RetraceBegan
      default: return;  // a time or a game end, asked for after this call
    }
    // The frame event is not consumed; RetraceBegan compares it and moves past it.
    if (e->kind == Event::Kind::kFrame) return;
    ++next_;
  }
}

// No pacing needed: the inner host does the waiting itself.
void ReplayHost::WaitUntil(Ticks deadline) { Step([&] { inner_.WaitUntil(deadline); }, false); }

void ReplayHost::WaitForKeystroke() {
  // The key comes at the end of the call; the real host's wait for keys is not used.
  Step([&] { inner_.PollInput(); }, true);
  // A key has been delivered, so the program will stop waiting and the count must not jump.
  if (!pc_->keyboard().Empty()) return;
  // The program waits on, calling again and again until a key is in the buffer (a window's wait
  // gives up every half second); in the recording those calls brought nothing until the next
  // event's call. The replay goes straight there, so a session that claims many more calls than
  // it holds events for ends at once instead of spinning through them.
  const Event* e = Next();
  if (!e) {
    // No events are left, so no key can come. At the full count, the next call goes past the
    // session's end and diverges.
    calls_ = std::max(calls_, session_.calls);
  } else if (e->call > calls_ + 1) {
    // One less than the event's call, because Step counts up first: at call 10 with the next event
    // at 500, this sets 499 and the next call is 500.
    calls_ = e->call - 1;
  }
}

void ReplayHost::PollInput() { Step([&] { inner_.PollInput(); }, false); }

std::optional<std::string> ReplayHost::ReadTypedLine() {
  // Cleared so that an answer from an earlier call cannot be taken for this one.
  typed_.reset();
  // Nothing is asked of the inner host; the line comes from the recording, after the recorded
  // pause if the replay is paced.
  Step([] {}, true);
  if (!typed_) Diverge("the program reads a typed line where the recorded one did not");
  std::optional<std::string> line = std::move(*typed_);
  typed_.reset();
  return line;
}

void ReplayHost::VideoModeSet(std::uint8_t mode) {
  // Kept for ScreenName, and set before Step so that a divergence in this call already names the
  // new screen.
  mode_ = mode;
  Step([&] { inner_.VideoModeSet(mode); }, false);
}

void ReplayHost::RetraceBegan() {
  Step([&] { inner_.RetraceBegan(); }, false);
  if (++retraces_ % kFrameCheckEvery != 0) return;
  const Event* e = Next();
  // The call number and the retrace number must both match, so a replay that reaches the same
  // picture by another number of calls is still caught.
  if (!e || e->kind != Event::Kind::kFrame || e->call != calls_ || e->retrace != retraces_) {
    Diverge("the recording has no frame check here");
  }
  if (e->checksum != FrameChecksum(*pc_)) Diverge("the screen or the palette is not the recorded one");
  ++next_;
}

// The recorded time goes back to the game, not the present one. A random generator seeded from it
// then starts as it did in the recording.
TimeOfDay ReplayHost::LocalTime() {
  const Event* e = Next();
  if (!e || e->kind != Event::Kind::kTime || e->call != calls_) Diverge("the program asks for the time where the recorded one did not");
  ++next_;
  return e->time;
}

void ReplayHost::GameOver(double promille) {
  const Event* e = Next();
  if (!e || e->kind != Event::Kind::kGame || e->call != calls_) Diverge("a game ends where it did not in the recording");
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, promille);
  // Both texts come from the same to_chars call, so they are equal exactly when the results have
  // the same digits.
  if (e->text != std::string(text, result.ptr)) {
    Diverge("a game ends with " + std::string(text, result.ptr) + " promille, recorded: " + e->text);
  }
  games_.push_back(e->text);
  ++next_;
  inner_.GameOver(promille);
}

// The last check, after the program has ended: no event may be left, and the exit code, the counts
// and the score file must match the recording.
void ReplayHost::Finish(int exitCode, const std::filesystem::path& folder) {
  // A replay stopped by closing the window has not reached the end, so there is nothing to
  // compare.
  if (interrupted_) return;
  if (const Event* e = Next()) {
    Diverge("the program ended (exit code " + std::to_string(exitCode) + ") before the recorded call " +
            std::to_string(e->call));
  }
  // Masked as in the recording, so -1 matches a stored 255.
  if ((exitCode & 0xFF) != session_.exitCode) {
    Diverge("the program ended with exit code " + std::to_string(exitCode) + ", recorded: " + std::to_string(session_.exitCode));
  }
  if (calls_ != session_.calls || retraces_ != session_.retraces) {
    Diverge("the program ended after " + std::to_string(calls_) + " calls, recorded: " + std::to_string(session_.calls));
  }
  if (ReadScores(folder) != session_.finalScores) Diverge("the high-score file at the end is not the recorded one");
}

// Only chooses a name, with two random numbers in it to keep replays apart; no folder is created
// here.
ScratchFolder::ScratchFolder() {
  std::random_device device;
  path_ = std::filesystem::temp_directory_path() /
          ("tipsnake-replay-" + std::to_string(device()) + std::to_string(device()));
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // Removes the folder with all it holds. Errors go into ec and are dropped, since a destructor
  // must not throw them.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tipsnake::session
