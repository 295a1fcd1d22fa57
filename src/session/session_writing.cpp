/*
 * Turns a session into lines of text, saves that text, and computes the checksums for graphics and
 * text screens. FormatHead, FormatEvent and FormatEnd each return whole lines, so Format joins
 * them by plain appending, and WriteFile stores the result. Scores, arguments and the texts of
 * line and error events pass through Quote, so a line break inside them cannot split a line.
 */
#include "session/session_file.h"

#include <cstdio>
#include <fstream>

#include "dos/machine.h"

namespace tipsnake::session {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// Padded to 16 digits, so 255 becomes 00000000000000ff; the 17th byte holds the terminating null.
std::string Hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// A quoted string: printable ASCII as it is, everything else (and " and \) as \xNN.
std::string Quote(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    // Where char is signed, byte 0xE9 would otherwise turn negative and format as ffffffe9, which
    // the five-byte buffer would cut to \xff.
    const auto b = static_cast<unsigned char>(c);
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

// The bare word cannot be confused with bytes that spell it, since those come out in quotes; empty
// bytes give "".
std::string QuoteOrMissing(const std::optional<std::string>& bytes) { return bytes ? Quote(*bytes) : "missing"; }

std::string EventText(const Event& e) {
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
    // Written without quotes, so this text must hold no line break.
    case Event::Kind::kGame: return line + "game " + e.text;
    case Event::Kind::kStop: return line + "stop";
    case Event::Kind::kError: return line + "error " + std::to_string(e.code) + " " + Quote(e.text);
    case Event::Kind::kScreen: return line + "screen " + Hex64(e.checksum);
  }
  return line;
}

}  // namespace

std::string FormatHead(const Session& s) {
  std::string out;
  const auto line = [&out](const std::string& text) { out += text + "\n"; };
  line(std::string(kFormatLine));
  line("version " + s.version);
  for (const DataChecksum& d : s.data) line("data " + d.name + " " + (d.checksum ? Hex64(*d.checksum) : "missing"));
  line("scores " + QuoteOrMissing(s.scores));
  for (const std::string& a : s.arguments) line("argument " + Quote(a));
  line("events");
  return out;
}

std::string FormatEvent(const Event& e) { return EventText(e) + "\n"; }

std::string FormatEnd(const Session& s) {
  return "end " + std::to_string(s.calls) + " " + std::to_string(s.retraces) + " " + std::to_string(s.exitCode) +
         "\nfinal-scores " + QuoteOrMissing(s.finalScores) + "\n";
}

// Returns `hash` unchanged for no bytes, and hashing in pieces, each result starting the next
// call, equals hashing everything at once. The multiplication wraps modulo 2^64.
std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
  for (std::uint8_t b : bytes) hash = (hash ^ b) * kFnvPrime;
  return hash;
}

std::uint64_t FrameChecksum(Machine& machine) {
  std::uint64_t hash = Fnv1a64(machine.DisplayWindow());
  // The palette is hashed after the pixels, so a change of colours alone, as in a fade, also
  // changes the checksum.
  for (const DacEntry& e : machine.vga().Dac()) {
    const std::uint8_t rgb[3] = {e.red, e.green, e.blue};
    hash = Fnv1a64(rgb, hash);
  }
  return hash;
}

std::uint64_t TextScreenChecksum(Machine& machine) {
  const TextConsole& console = machine.console();
  // The standard 64-bit FNV-1a start value.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (int row = 1; row <= TextConsole::kRows; ++row) {
    for (int column = 1; column <= TextConsole::kColumns; ++column) {
      const ConsoleCell& cell = console.Cell(column, row);
      const std::uint8_t bytes[2] = {cell.character, cell.attribute};
      hash = Fnv1a64(bytes, hash);
    }
  }
  // The cursor counts too: equal cells with the cursor elsewhere give another checksum.
  const std::uint8_t cursor[2] = {static_cast<std::uint8_t>(console.CursorColumn()),
                                  static_cast<std::uint8_t>(console.CursorRow())};
  return Fnv1a64(cursor, hash);
}

std::string Format(const Session& s) {
  std::string out = FormatHead(s);
  for (const Event& e : s.events) out += FormatEvent(e);
  return out + FormatEnd(s);
}

// `error` must not be null: it is written through on failure, and left alone on success.
bool WriteFile(const std::filesystem::path& path, const Session& session, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string text = Format(session);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushed before the test, so a failure to write out buffered bytes is seen; a failed open shows
  // in the same test.
  out.flush();
  if (!out) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace tipsnake::session
