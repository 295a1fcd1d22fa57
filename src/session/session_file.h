#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/keyboard_buffer.h"

namespace tipsnake {

class Machine;

// A recorded session: everything needed to play a run of the program again exactly. The program
// takes input only through a few Host calls (waits, keyboard polls, typed lines) and the time of
// day it seeds its random numbers from; a session numbers those calls and keeps what each of them
// brought, so a replay is the same run whatever the speed of the machine it plays on.
//
// The file is text, one line per event (see docs/sessions.md):
//
//   tipsnake-session 1
//   version Tipsnake 2.2 (port 1)
//   data zuvuri.gfx 0123456789abcdef          (FNV-1a 64 of each data file, or "missing")
//   scores "..."                              (the starting high-score file, or "missing")
//   argument "/H"                             (each argument the program was given)
//   events
//   CALL TICKS key CHARACTER SCANCODE         (a keystroke entered the buffer during call CALL)
//   CALL TICKS line "2"                       (the line call CALL read from the console)
//   CALL TICKS input-ended                    (call CALL found the console input ended)
//   CALL TICKS time H M S HUNDREDTHS          (the time of day asked for after call CALL)
//   CALL TICKS frame RETRACE CHECKSUM         (every 70th retrace: the display window and the DAC)
//   CALL TICKS game PROMILLE                  (a game ended with this promille)
//   CALL TICKS stop                           (the run was ended from outside during call CALL)
//   CALL TICKS error CODE LOCATION            (call CALL raised a run-time error)
//   end CALLS RETRACES EXITCODE
//   final-scores "..."                        (the high-score file at the end, or "missing")
//
// TICKS is the machine's clock when the event happened; it paces a replay shown in the window and
// is not used for anything else.
namespace session {

inline constexpr std::string_view kFormatLine = "tipsnake-session 1";
inline constexpr std::string_view kProgramVersion = "Tipsnake 2.2 (port 1)";
inline constexpr std::array<std::string_view, 5> kDataFiles = {"zuvuri.gfx", "zt22spr.dat", "zlgr2_a1.dat",
                                                               "ZUVURI.SFX", "zlgr22.doc"};
inline constexpr std::string_view kScoreFile = "zlgr22.hip";
inline constexpr std::uint64_t kFrameCheckEvery = 70;

// Bounds on what a session file may hold (it is outside input).
inline constexpr std::size_t kMaxLineLength = 16384;
inline constexpr std::size_t kMaxFileBytes = 64u << 20;
inline constexpr std::size_t kMaxArguments = 64;
inline constexpr std::uint64_t kMaxCalls = 100'000'000;  // over a week of play (about 120 a second)
inline constexpr Ticks kMaxTicks = 7 * 24 * 3600 * kTicksPerSecond;
std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t hash = 0xcbf29ce484222325ULL);
// The checksum of what the monitor shows: the 65536 bytes of the display window and the DAC.
std::uint64_t FrameChecksum(Machine& machine);
// The checksum of the text screen: the console's 2000 characters with their colours, and the
// cursor's place.
std::uint64_t TextScreenChecksum(Machine& machine);

struct Event {
  // kScreen: the text screen's checksum where the program read a typed line, where it left the
  // text mode for the graphics, and where it ended in text mode.
  enum class Kind { kKey, kLine, kInputEnded, kTime, kFrame, kGame, kStop, kError, kScreen };
  Kind kind = Kind::kKey;
  std::uint64_t call = 0;
  Ticks at = 0;
  Keystroke key;
  std::string text;  // kLine: the line; kGame: the promille; kError: the location
  TimeOfDay time;
  std::uint64_t retrace = 0;
  std::uint64_t checksum = 0;
  int code = 0;  // kError
};

struct DataChecksum {
  std::string name;
  std::optional<std::uint64_t> checksum;  // nullopt: the file was missing
  bool operator==(const DataChecksum&) const = default;
};

struct Session {
  std::string version{kProgramVersion};
  std::vector<DataChecksum> data;
  std::optional<std::string> scores;  // the high-score file's bytes at the start
  std::vector<std::string> arguments;
  std::vector<Event> events;
  std::uint64_t calls = 0, retraces = 0;
  int exitCode = 0;
  std::optional<std::string> finalScores;
};

std::string Format(const Session& session);
// The pieces Format puts together, for a file written as the run goes: the head (up to and
// including "events"), one event's line, and the end and final-scores lines; each ends in "\n".
std::string FormatHead(const Session& session);
std::string FormatEvent(const Event& event);
std::string FormatEnd(const Session& session);
// Reads a session file's text; nullopt with `error` ("line N: ...") when it is not one.
std::optional<Session> Parse(std::string_view text, std::string* error);
// Reads a session file that was cut off before its end line (a recording that never finished):
// its head and every event line, each ending in "\n" (a cut-off last line is left out), checked
// as strictly as Parse does; `calls` and `retraces` are the last event's call and frame check.
// An end line cut off from its final scores is left out too. nullopt with `error` when the head
// is incomplete, a line is damaged, or the file goes on after its end line.
std::optional<Session> ParseUnfinished(std::string_view text, std::string* error);
// Reads and parses a file, refusing one larger than kMaxFileBytes.
std::optional<Session> ReadFile(const std::filesystem::path& path, std::string* error);
// The bytes of a file, or nullopt when it cannot be read or holds more than `limit` bytes.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t limit);
bool WriteFile(const std::filesystem::path& path, const Session& session, std::string* error);

}  // namespace session
}  // namespace tipsnake
