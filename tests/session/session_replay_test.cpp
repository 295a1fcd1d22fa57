#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "kit_commands.h"
#include "program/program.h"
#include "session/recording_host.h"
#include "session/replay_host.h"
#include "session/session_folders.h"
#include "shell/run_tipsnake.h"
#include "support/temp_folder.h"

namespace tipsnake::session {
namespace {

using testing::TempFolder;

// Our data set, written once for all the tests of this program (it never changes).
const std::filesystem::path& OurData() {
  static TempFolder folder;
  static const bool built = (kit::BuildCommand(folder.path()), true);
  (void)built;
  return folder.path();
}

void CopyData(const std::filesystem::path& to) {
  for (std::string_view name : kDataFiles) {
    std::filesystem::copy_file(OurData() / std::string(name), to / std::string(name));
  }
}

// A session through every kind of screen a script reaches: the port question with a wrong
// answer, the title, a game in Hard mode with the boss key, the result screen, the hall of fame,
// the options and the exit.
HeadlessScript ScriptOfASession() {
  return HeadlessScript{}
      .Type(900, "9")
      .Type(1400, "2")
      .Key(5000, Keystroke{13, 0x1C})
      .Key(8000, Keystroke{13, 0x1C})
      .Key(11000, Keystroke{0, 77})
      .Key(11600, Keystroke{13, 0x1C})
      .Key(12400, Keystroke{'x', 0x2D})
      .Key(12500, Keystroke{0, 80})
      .Key(18000, Keystroke{13, 0x1C})
      .Key(21000, Keystroke{13, 0x1C})
      .Key(24000, Keystroke{0, 80})
      .Key(24300, Keystroke{13, 0x1C})
      .Key(25000, Keystroke{13, 0x1C})
      .Key(25500, Keystroke{27, 1})
      .Key(27000, Keystroke{27, 1})
      .Key(40000, Keystroke{13, 0x1C})
      .End(50000);
}

struct Recorded {
  Session session;
  std::vector<std::uint64_t> frames;  // the checksum of every retrace
};

Recorded Record(const std::filesystem::path& folder, HeadlessScript script, std::vector<std::string> arguments = {}) {
  Recorded result;
  result.session = Begin(folder, arguments);
  HeadlessHost headless(std::move(script));
  headless.idleLimit = MillisecondsToTicks(60000);
  RecordingHost recorder(headless, result.session);
  Machine machine(recorder, folder);
  headless.onRetrace = [&](Ticks) { result.frames.push_back(FrameChecksum(machine)); };
  int exitCode = 124;
  try {
    exitCode = RunTipsnake(machine, arguments);
  } catch (const ScriptEnded&) {
  }
  recorder.Finish(exitCode, folder);
  return result;
}

struct Replayed {
  std::optional<std::string> diverged;
  int exitCode = -1;
  std::vector<std::uint64_t> frames;
  std::vector<std::string> games;
};

// Replays in a scratch copy of `data`; `change` may alter the scratch folder before the run.
// With `restamp`, the session being replayed, each frame and text screen check takes the checksum
// the replay shows before it is compared: a kept session made to match a changed picture.
Replayed Replay(const Session& session, const std::filesystem::path& data,
                const std::function<void(const std::filesystem::path&)>& change = {}, Session* restamp = nullptr) {
  TempFolder scratch;
  std::string error;
  EXPECT_TRUE(PrepareScratchFolder(session, data, scratch.path(), &error)) << error;
  if (change) change(scratch.path());
  Replayed result;
  HeadlessHost headless;
  headless.SetAudioAvailable(false);
  ReplayHost host(headless, session, scratch.path(), true);
  if (restamp) host.RestampScreenChecks(*restamp);
  Machine machine(host, scratch.path());
  std::uint64_t retraces = 0;
  headless.onRetrace = [&](Ticks) {
    result.frames.push_back(FrameChecksum(machine));
    if (!restamp || ++retraces % kFrameCheckEvery != 0) return;
    for (Event& e : restamp->events) {
      if (e.kind == Event::Kind::kFrame && e.retrace == retraces) e.checksum = result.frames.back();
    }
  };
  try {
    result.exitCode = RunTipsnake(machine, session.arguments);
    host.Finish(result.exitCode, scratch.path());
  } catch (const ReplayDiverged& e) {
    result.diverged = e.what();
  }
  result.games = host.GamesEnded();
  return result;
}

// One recorded session for the tests that only need some session.
const Recorded& ASession() {
  static const Recorded recorded = [] {
    TempFolder folder;
    CopyData(folder.path());
    return Record(folder.path(), ScriptOfASession());
  }();
  return recorded;
}

TEST(SessionReplay, GivesTheSameFrameAtEveryRetraceAndTheSameEnd) {
  const Recorded& recorded = ASession();
  ASSERT_GT(recorded.frames.size(), 1000u);
  bool playedAGame = false, answeredWrongFirst = false;
  for (const Event& e : recorded.session.events) {
    playedAGame |= e.kind == Event::Kind::kGame;
    answeredWrongFirst |= e.kind == Event::Kind::kLine && e.text == "9";
  }
  EXPECT_TRUE(playedAGame && answeredWrongFirst);
  EXPECT_EQ(recorded.session.exitCode, 0);

  const Replayed replayed = Replay(recorded.session, OurData());
  EXPECT_FALSE(replayed.diverged) << *replayed.diverged;
  EXPECT_EQ(replayed.exitCode, 0);
  EXPECT_EQ(replayed.frames, recorded.frames);  // every retrace, not only the checked ones
  EXPECT_EQ(replayed.games.size(), 1u);
}

TEST(SessionReplay, TheFileReadsBackAsItWasWritten) {
  const Session& session = ASession().session;
  const std::string text = Format(session);
  std::string error;
  const auto parsed = Parse(text, &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(Format(*parsed), text);
  EXPECT_EQ(text.substr(0, kFormatLine.size()), kFormatLine);
  // Replaying the parsed file is the same as replaying the session it came from.
  EXPECT_FALSE(Replay(*parsed, OurData()).diverged);
}

TEST(SessionReplay, StartsFromTheRecordedHighScoresAndLeavesTheRealOnesAlone) {
  TempFolder folder;
  CopyData(folder.path());
  std::string table;
  for (const char* row : {"  9.00", "  8.00", "  7.00", "  6.00", "  5.00", "  4.00", "  3.00", "  2.00", "  1.00", " -1.00"}) {
    table += std::string(row) + "\r\n";
  }
  for (int i = 0; i < 10; ++i) table += "Zorbo\r\n";
  folder.Write("zlgr22.hip", table);
  const Recorded recorded = Record(folder.path(), ScriptOfASession());
  ASSERT_EQ(recorded.session.scores, table);
  ASSERT_NE(recorded.session.finalScores, table);  // the game of the session took a row

  const std::string before = folder.Read("zlgr22.hip");
  EXPECT_FALSE(Replay(recorded.session, folder.path()).diverged);
  EXPECT_EQ(folder.Read("zlgr22.hip"), before);

  Session otherStart = recorded.session;
  otherStart.scores.reset();  // the default table: the game takes no row there
  const Replayed replayed = Replay(otherStart, folder.path());
  ASSERT_TRUE(replayed.diverged);
}

TEST(SessionReplay, RefusesAnotherVersionOrAChangedDataFile) {
  const Session& session = ASession().session;
  TempFolder folder;
  CopyData(folder.path());
  EXPECT_EQ(CheckCompatible(session, folder.path()), "");

  Session older = session;
  older.version = "Tipsnake 2.2 (port 0)";
  EXPECT_NE(CheckCompatible(older, folder.path()).find("version \"Tipsnake 2.2 (port 0)\""), std::string::npos);

  // One pixel of the playfield picture (2) in the middle of the field.
  const std::size_t pixel = 2 * 64768 + 768 + 150 * 320 + 160;
  std::string archive = folder.Read("zuvuri.gfx");
  archive[pixel] = static_cast<char>(static_cast<unsigned char>(archive[pixel]) ^ 0x55);
  folder.Write("zuvuri.gfx", archive);
  EXPECT_NE(CheckCompatible(session, folder.path()).find("zuvuri.gfx"), std::string::npos);

  TempFolder partial;
  CopyData(partial.path());
  std::filesystem::remove(partial / "zlgr22.doc");
  EXPECT_NE(CheckCompatible(session, partial.path()).find("zlgr22.doc, which is missing"), std::string::npos);
}

TEST(SessionReplay, ASessionRecordedInOneSpellingOfTheFilesReplaysInAnother) {
  // Recorded where the data files and the table are spelled in capitals, as on a DOS disk...
  TempFolder capitals;
  for (std::string_view name : kDataFiles) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::filesystem::copy_file(OurData() / std::string(name), capitals / upper);
  }
  const Recorded recorded = Record(capitals.path(), ScriptOfASession());
  EXPECT_TRUE(capitals.Exists("zlgr22.hip")) << "the table made under the program's spelling";
  // ... and replayed where they are spelled as our data set spells them.
  TempFolder ours;
  CopyData(ours.path());
  EXPECT_EQ(CheckCompatible(recorded.session, ours.path()), "");
  const Replayed replayed = Replay(recorded.session, ours.path());
  EXPECT_FALSE(replayed.diverged) << *replayed.diverged;
  EXPECT_EQ(replayed.frames, recorded.frames);
}

TEST(SessionReplay, AChangedPlayfieldShowsAsADifferenceAtItsRetraceOnThePlayfield) {
  const Session& session = ASession().session;
  // The same change behind the data check's back: the replay itself must notice it.
  const Replayed replayed = Replay(session, OurData(), [](const std::filesystem::path& scratch) {
    std::fstream file(scratch / "zuvuri.gfx", std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(2 * 64768 + 768 + 150 * 320 + 160);
    file.put(static_cast<char>(0x21));
  });
  ASSERT_TRUE(replayed.diverged);
  EXPECT_NE(replayed.diverged->find("at retrace "), std::string::npos) << *replayed.diverged;
  EXPECT_NE(replayed.diverged->find("on the playfield"), std::string::npos) << *replayed.diverged;
  EXPECT_NE(replayed.diverged->find("the screen or the palette is not the recorded one"), std::string::npos);
}

// The text screens are checked too: where a line was typed, where the graphics began, and the
// one the program ended on. A manual changed behind the data check's back shows on the last.
TEST(SessionReplay, AChangedManualShowsAsADifferenceOnTheTextScreen) {
  TempFolder folder;
  CopyData(folder.path());
  const Session recorded =
      Record(folder.path(), HeadlessScript{}.Key(500, Keystroke{0, 80}).Key(1000, Keystroke{27, 1}), {"/H"}).session;
  ASSERT_FALSE(recorded.events.empty());
  EXPECT_EQ(recorded.events.back().kind, Event::Kind::kScreen) << "the page the viewer was left on";
  EXPECT_FALSE(Replay(recorded, OurData()).diverged) << "as recorded";
  const Replayed replayed = Replay(recorded, OurData(), [](const std::filesystem::path& scratch) {
    std::fstream file(scratch / "zlgr22.doc", std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(2);
    file.put('#');
  });
  ASSERT_TRUE(replayed.diverged);
  EXPECT_NE(replayed.diverged->find("on the text screen: the text screen is not the recorded one"), std::string::npos)
      << *replayed.diverged;
}

TEST(SessionReplay, AChangedKeyOrTimeIsADifferenceNotAHang) {
  const Session& session = ASession().session;
  struct Case {
    const char* name;
    std::function<void(Session&)> change;
  };
  const std::vector<Case> cases = {
      {"another key", [](Session& s) {
         for (Event& e : s.events) {
           if (e.kind == Event::Kind::kKey && e.key.scanCode == 77) e.key = Keystroke{0, 75};
         }
       }},
      {"another seed", [](Session& s) {
         for (Event& e : s.events) {
           if (e.kind == Event::Kind::kTime) e.time.hundredths = (e.time.hundredths + 37) % 100;
         }
       }},
      {"the keys removed", [](Session& s) { std::erase_if(s.events, [](const Event& e) { return e.kind == Event::Kind::kKey; }); }},
      {"a shorter session", [](Session& s) { s.calls /= 2; }},
      {"another exit code", [](Session& s) { s.exitCode = 3; }},
  };
  for (const Case& c : cases) {
    Session changed = session;
    c.change(changed);
    EXPECT_TRUE(Replay(changed, OurData()).diverged) << c.name;
  }
}

// A player who steers the snake to the items (the head is the one new pixel of the snake's
// colours; an item is where the field shows item colours the playfield picture does not have)
// until it has drunk `drinks` of them, then lets it run into the wall; every other screen gets
// an Enter when it waits for a key.
class Pilot : public HeadlessHost {
 public:
  Pilot(int drinks, const std::filesystem::path& data) : HeadlessHost(HeadlessScript{}.Type(900, "2")), drinks_(drinks) {
    std::ifstream archive(data / "zuvuri.gfx", std::ios::binary);
    archive.seekg(2 * 64768 + 768);
    archive.read(reinterpret_cast<char*>(field_.data()), static_cast<std::streamsize>(field_.size()));
    idleLimit = MillisecondsToTicks(60000);
    onRetrace = [this](Ticks) { Steer(); };
  }
  void Attach(Machine& machine) override {
    HeadlessHost::Attach(machine);
    machine_ = &machine;
  }
  void WaitForKeystroke() override {
    HeadlessHost::PollInput();
    if (!machine_->keyboard().Empty()) return;
    if (++waits_ > 12) return HeadlessHost::WaitForKeystroke();  // then the run ends
    // The title, the start of a game, the result, the hall of fame, the exit screen.
    machine_->keyboard().Push(waits_ == 2 ? Keystroke{0, 72} : waits_ >= 5 ? Keystroke{27, 1} : Keystroke{13, 0x1C});
    direction_ = 72;
    head_.reset();
  }
  void PollInput() override {
    HeadlessHost::PollInput();
    // The menu: Play first, then (after the game) Escape to the exit.
    const DacPalette& dac = machine_->vga().Dac();
    int white = 0;
    for (int i = 60; i <= 63; ++i) white += dac[i] == DacEntry{63, 63, 63};
    if (white == 1 && machine_->keyboard().Empty() && ++menuPolls_ % 50 == 0) {
      machine_->keyboard().Push(menuPolls_ < 500 && drunk_ == 0 ? Keystroke{13, 0x1C} : Keystroke{27, 1});
    }
  }
  int drunk_ = 0;

 private:
  void Steer() {
    const auto screen = machine_->DisplayWindow();
    int same = 0;
    for (std::size_t i = 0; i < 64000; i += 97) same += screen[i] == field_[i];
    if (same < 600) {
      previous_.clear();
      return;
    }
    std::vector<std::pair<int, int>> items;
    for (int y = 0; y < 180; ++y) {
      for (int x = 0; x < 320; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * 320 + x);
        const std::uint8_t c = screen[i];
        const auto snake = [](std::uint8_t v) { return v >= 199 && v <= 219; };
        if (!previous_.empty() && snake(c) && !snake(previous_[i])) head_ = std::pair{x, y};
        if (((c >= 1 && c <= 31) || c == 94) && c != field_[i]) items.emplace_back(x, y);
      }
    }
    previous_.assign(screen.begin(), screen.begin() + 64000);
    if (itemShown_ && items.empty()) ++drunk_;
    itemShown_ = !items.empty();
    if (drunk_ >= drinks_ || !head_ || items.empty()) return;
    const int hx = head_->first, hy = head_->second;
    const auto item = *std::min_element(items.begin(), items.end(), [&](const auto& a, const auto& b) {
      return std::abs(a.first - hx) + std::abs(a.second - hy) < std::abs(b.first - hx) + std::abs(b.second - hy);
    });
    const int dx = item.first - hx, dy = item.second - hy;
    const bool vertical = direction_ == 72 || direction_ == 80;
    std::uint8_t want = direction_;
    if (dx != 0 && (vertical || dy == 0)) want = dx > 0 ? 77 : 75;
    else if (dy != 0 && (!vertical || dx == 0)) want = dy > 0 ? 80 : 72;
    if ((want == 72 && direction_ == 80) || (want == 80 && direction_ == 72)) want = 77;
    if ((want == 75 && direction_ == 77) || (want == 77 && direction_ == 75)) want = 80;
    if (want != direction_) {
      machine_->keyboard().Push(Keystroke{0, want});
      direction_ = want;
    }
  }
  int drinks_;
  std::array<std::uint8_t, 64000> field_{};
  Machine* machine_ = nullptr;
  std::vector<std::uint8_t> previous_;
  std::optional<std::pair<int, int>> head_;
  bool itemShown_ = false;
  std::uint8_t direction_ = 72;
  int waits_ = 0, menuPolls_ = 0;
};

TEST(SessionReplay, AGameWithDrinksEndsWithTheSamePromille) {
  TempFolder folder;
  CopyData(folder.path());
  Session session = Begin(folder.path(), {});
  Pilot pilot(3, folder.path());
  RecordingHost recorder(pilot, session);
  Machine machine(recorder, folder.path());
  int exitCode = 124;
  try {
    exitCode = RunTipsnake(machine, {});
  } catch (const ScriptEnded&) {
  }
  recorder.Finish(exitCode, folder.path());
  std::vector<std::string> promilles;
  for (const Event& e : session.events) {
    if (e.kind == Event::Kind::kGame) promilles.push_back(e.text);
  }
  ASSERT_EQ(promilles.size(), 1u);
  EXPECT_GE(pilot.drunk_, 1);
  EXPECT_NE(promilles[0], "0") << "the snake drank";

  const Replayed replayed = Replay(session, OurData());
  EXPECT_FALSE(replayed.diverged) << *replayed.diverged;
  EXPECT_EQ(replayed.games, promilles);
  if (const char* keep = std::getenv("TIPSNAKE_WRITE_SESSION")) {
    std::string error;
    EXPECT_TRUE(WriteFile(keep, session, &error)) << error;
  }
}

// ---- damaged files ----

std::string Headless() { return TIPSNAKE_HEADLESS_PROGRAM; }

struct CommandResult {
  int exitCode = -1;
  std::string output;
};

CommandResult RunReplayCommand(const std::filesystem::path& file, const TempFolder& work) {
  const std::string command = "'" + Headless() + "' --folder '" + OurData().string() + "' --replay '" + file.string() +
                              "' >'" + (work / "out.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, work.Read("out.txt")};
}

TEST(SessionFile, RefusesDamagedFilesWithAMessage) {
  const std::string good = Format(ASession().session);
  const std::size_t events = good.find("\nevents\n") + 8;
  const std::size_t secondEvent = good.find('\n', good.find('\n', events) + 1) + 1;
  const auto replaceFirst = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const auto insertAt = [&](std::size_t at, std::string_view line) { return std::string(good).insert(at, line); };
  const std::string withoutLastLine = good.substr(0, good.rfind("final-scores"));
  const std::size_t firstFrame = good.find(" frame 70 ");
  const std::size_t frameLine = good.rfind('\n', firstFrame) + 1;
  const std::string withoutAFrame = good.substr(0, frameLine) + good.substr(good.find('\n', firstFrame) + 1);
  const std::size_t endLine = good.find("\nend ") + 1;
  std::string_view endFields = std::string_view(good).substr(endLine + 4);
  const std::string calls(endFields.substr(0, endFields.find(' ')));
  const std::string manyRetraces = good.substr(0, endLine) + "end " + calls + " 100000000 0\n" +
                                   good.substr(good.find('\n', endLine) + 1);
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty", "", "the file is empty"},
      {"truncated", good.substr(0, good.size() / 2), "line "},
      {"without its last line", withoutLastLine,
       "line " + std::to_string(std::count(withoutLastLine.begin(), withoutLastLine.end(), '\n') + 1) +
           ": the file ends before the final scores"},
      {"a frame check left out", withoutAFrame, "the frame checks are out of order"},
      // A count of retraces needs a frame line for every 70th of them.
      {"more retraces than its frame checks", manyRetraces, "100000000 retraces need 1428571 frame checks, the file has "},
      {"a control character in the version", replaceFirst("(port 1)", "(port 1)\r\r"), "the version must be printable text"},
      {"not an event", insertAt(secondEvent, "hello there\n"), "not an event"},
      {"an unknown event", insertAt(secondEvent, "3 30000000 jump 1\n"), "unknown event \"jump\""},
      {"time backwards", insertAt(secondEvent, "999999 1 key 13 28\n"), "the time goes backwards"},
      {"a key code out of range", replaceFirst(" key 13 28", " key 13 2800"), "a key needs"},
      {"a huge count", replaceFirst("\nend ", "\nend 99999999999999999999999"), "the end line needs"},
      {"a huge call number", insertAt(events, "18446744073709551616 0 key 13 28\n"), "not an event"},
      {"a line far too long", insertAt(secondEvent, "5 0 line \"" + std::string(20000, 'a') + "\"\n"), "longer than"},
      {"another format", replaceFirst("tipsnake-session 1", "tipsnake-session 9"), "not a Tipsnake session file"},
      {"a bad checksum", replaceFirst("data zuvuri.gfx ", "data zuvuri.gfx zz"), "16 hexadecimal digits"},
      {"an unfinished quote", replaceFirst("line \"9\"", "line \"9"), "one quoted string"},
      {"text after the end", good + "1 2 key 3 4\n", "text after the end"},
  };
  TempFolder work;
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.text, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    work.Write("damaged.session", c.text);
    const CommandResult result = RunReplayCommand(work / "damaged.session", work);
    EXPECT_EQ(result.exitCode, 65) << c.name << ": " << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << ": " << result.output;
  }
}

// The manual paged with keys the viewer waits for: in a window each wait gives up after half a
// second and the program calls again, so a session's call count is not bounded by its lines.
TEST(SessionReplay, GoesStraightThroughKeyWaitsThatBroughtNothing) {
  TempFolder folder;
  CopyData(folder.path());
  const HeadlessScript keys = HeadlessScript{}
                                  .Key(500, Keystroke{0, 80})
                                  .Key(1000, Keystroke{0, 81})
                                  .Key(1500, Keystroke{0, 72})
                                  .Key(2500, Keystroke{27, 1});
  const Session recorded = Record(folder.path(), keys, {"/H"}).session;
  ASSERT_EQ(recorded.exitCode, 1);
  ASSERT_EQ(recorded.events.size(), 5u) << "four keys and the check of the manual's last page";
  ASSERT_EQ(recorded.events.back().kind, Event::Kind::kScreen);

  // As recorded in a window whose waits for the second and later keys gave up 100000 times.
  Session idle = recorded;
  for (std::size_t i = 1; i < idle.events.size(); ++i) idle.events[i].call += 100000;
  idle.calls += 100000;
  // The last key cut off and the most calls a file may claim: the viewer would wait on for
  // ever, and the replay says so at once instead of making the calls one by one.
  Session cut = recorded;
  cut.events.resize(cut.events.size() - 2);  // the last key and the check of the page it left
  cut.calls = kMaxCalls;
  struct Case {
    const char* name;
    const Session* session;
    const char* diverges;  // nullptr: replays as recorded
  };
  const Case cases[] = {
      {"as recorded", &recorded, nullptr},
      {"key waits that gave up", &idle, nullptr},
      {"the last key missing", &cut,
       "at retrace 0 (call 100000001), on the text screen: the program goes on after the recorded session ended"},
  };
  for (const Case& c : cases) {
    const Replayed replayed = Replay(*c.session, OurData());
    if (!c.diverges) {
      EXPECT_FALSE(replayed.diverged) << c.name << ": " << *replayed.diverged;
      EXPECT_EQ(replayed.exitCode, 1) << c.name;
    } else {
      ASSERT_TRUE(replayed.diverged) << c.name;
      EXPECT_NE(replayed.diverged->find(c.diverges), std::string::npos) << c.name << ": " << *replayed.diverged;
    }
  }
}

TEST(SessionFile, TheHeadlessCommandReportsHowTheReplayEnded) {
  TempFolder work;
  work.Write("good.session", Format(ASession().session));
  const CommandResult good = RunReplayCommand(work / "good.session", work);
  EXPECT_EQ(good.exitCode, 0) << good.output;
  EXPECT_NE(good.output.find("exit code 0"), std::string::npos) << good.output;
  EXPECT_NE(good.output.find("game 1: "), std::string::npos) << good.output;
  EXPECT_NE(good.output.find("frames a second"), std::string::npos) << good.output;

  Session changed = ASession().session;
  for (Event& e : changed.events) {
    if (e.kind == Event::Kind::kTime) e.time.seconds = (e.time.seconds + 1) % 60;
  }
  work.Write("changed.session", Format(changed));
  const CommandResult differs = RunReplayCommand(work / "changed.session", work);
  EXPECT_EQ(differs.exitCode, 66) << differs.output;
  EXPECT_NE(differs.output.find("differs from the recording at retrace"), std::string::npos) << differs.output;
}

// ---- the recorded sessions kept with the tests ----

// Sessions of our data set, recorded on the desktop and on the test machine: every screen of
// the program, replayed; a change that alters any of them fails here with its retrace. A change
// of our pictures that is meant is taken into them with TIPSNAKE_REWRITE_SESSIONS=1: the same
// keys, new data checksums, frame checks and text screen checks (the games must still end as
// recorded).
TEST(RecordedSessions, AllReplayAsRecorded) {
  const char* source = std::getenv("TIPSNAKE_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::filesystem::path folder = std::filesystem::path(source) / "tests/session/sessions";
  const bool rewrite = std::getenv("TIPSNAKE_REWRITE_SESSIONS") != nullptr;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".session") continue;
    std::string error;
    auto session = ReadFile(entry.path(), &error);
    ASSERT_TRUE(session) << entry.path() << ": " << error;
    if (rewrite) {
      session->data = Begin(OurData(), {}).data;
      const Replayed restamped = Replay(*session, OurData(), {}, &*session);  // checked against what it writes
      ASSERT_FALSE(restamped.diverged) << entry.path().filename() << ": " << *restamped.diverged;
      ASSERT_TRUE(WriteFile(entry.path(), *session, &error)) << error;
    }
    EXPECT_EQ(CheckCompatible(*session, OurData()), "") << entry.path();
    const Replayed result = Replay(*session, OurData());
    EXPECT_FALSE(result.diverged) << entry.path().filename() << ": " << *result.diverged;
    ++replayed;
  }
  EXPECT_GE(replayed, 4);
}

}  // namespace
}  // namespace tipsnake::session
