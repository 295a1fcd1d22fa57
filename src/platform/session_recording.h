#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard_buffer.h"

namespace tipsnake {

// A recorded session: everything needed to play a run of the program again exactly. The program
// takes input only through a few Host calls (waits, keyboard polls, typed lines) and the time of
// day it seeds its random numbers from; a session numbers those calls and keeps what each of them
// brought, so a replay is the same run whatever the speed of the machine it plays on.
//
// The file is text, one line per event (see the README):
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
std::uint64_t FrameChecksum(Pc& pc);

struct Event {
  enum class Kind { kKey, kLine, kInputEnded, kTime, kFrame, kGame, kStop, kError };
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
// Reads a session file's text; nullopt with `error` ("line N: ...") when it is not one.
std::optional<Session> Parse(std::string_view text, std::string* error);
// Reads and parses a file, refusing one larger than kMaxFileBytes.
std::optional<Session> ReadFile(const std::filesystem::path& path, std::string* error);
bool WriteFile(const std::filesystem::path& path, const Session& session, std::string* error);

// The session's head for a run in `folder`: version, data checksums, starting scores.
Session Begin(const std::filesystem::path& folder, std::vector<std::string> arguments);
// Why the recording cannot be replayed here: another version or other data files ("" when it can).
std::string CheckCompatible(const Session& session, const std::filesystem::path& folder);
// Fills `scratch` with the data files of `folder` and the session's starting high-score file.
bool PrepareScratchFolder(const Session& session, const std::filesystem::path& folder,
                          const std::filesystem::path& scratch, std::string* error);
std::optional<std::string> ReadScores(const std::filesystem::path& folder);

// A fresh folder under the system's temporary folder for one replay's files, removed with
// everything in it when the replay is over.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// What a mismatching replay stops with (not caught by the game).
struct ReplayDiverged : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Records a run: forwards every call to the real host and notes what input each one brought.
class RecordingHost : public Host {
 public:
  RecordingHost(Host& inner, Session& session) : inner_(inner), session_(session) {}

  void Attach(Pc& pc) override;
  ConsoleSink* Console() override { return inner_.Console(); }
  Ticks Now() override { return inner_.Now(); }
  void WaitUntil(Ticks deadline) override;
  void WaitForKeystroke() override;
  void PollInput() override;
  std::optional<std::string> ReadTypedLine() override;
  void VideoModeSet(std::uint8_t mode) override;
  void RetraceBegan() override;
  TimeOfDay LocalTime() override;
  AudioOutput* Audio() override { return inner_.Audio(); }
  void GameOver(double promille) override;

  // Completes the session once the program has ended with `exitCode` in `folder`.
  void Finish(int exitCode, const std::filesystem::path& folder);

 private:
  template <typename F>
  void Counted(F&& call);
  void Add(Event event);
  Host& inner_;
  Session& session_;
  Pc* pc_ = nullptr;
  std::uint64_t calls_ = 0, retraces_ = 0;
};

// Plays a recorded session: answers the input calls from the recording and ignores the real
// keys (the real host still runs every wait, so a window keeps handling its events). With
// `paced`, waits for keys and typed lines last until the time they came in the recording.
class ReplayHost : public Host {
 public:
  ReplayHost(Host& inner, const Session& session, std::filesystem::path dataFolder, bool paced);

  void Attach(Pc& pc) override;
  ConsoleSink* Console() override { return inner_.Console(); }
  Ticks Now() override { return inner_.Now(); }
  void WaitUntil(Ticks deadline) override;
  void WaitForKeystroke() override;
  void PollInput() override;
  std::optional<std::string> ReadTypedLine() override;
  void VideoModeSet(std::uint8_t mode) override;
  void RetraceBegan() override;
  TimeOfDay LocalTime() override;
  AudioOutput* Audio() override { return inner_.Audio(); }
  void GameOver(double promille) override;

  // Checks the end of the run (exit code, everything played, the final high-score file in
  // `folder`); throws ReplayDiverged when it differs. Nothing is checked after Interrupted().
  void Finish(int exitCode, const std::filesystem::path& folder);

  std::uint64_t Retraces() const { return retraces_; }
  // The real host ended the run (its window was closed) before the recording did.
  bool Interrupted() const { return interrupted_; }
  const std::vector<std::string>& GamesEnded() const { return games_; }
  // The screen shown now, named by the picture it shows most of.
  std::string ScreenName();

 private:
  template <typename F>
  void Step(F&& call, bool pace);
  [[noreturn]] void Diverge(const std::string& what);
  const Event* Next() const { return next_ < session_.events.size() ? &session_.events[next_] : nullptr; }
  Host& inner_;
  const Session& session_;
  std::filesystem::path dataFolder_;
  bool paced_;
  Pc* pc_ = nullptr;
  std::uint64_t calls_ = 0, retraces_ = 0;
  std::size_t next_ = 0;
  std::uint8_t mode_ = 3;
  bool interrupted_ = false;
  std::optional<std::optional<std::string>> typed_;
  std::vector<std::string> games_;
};

}  // namespace session
}  // namespace tipsnake
