/*
 * Plays scripted runs through PlayKept and checks the journal they leave, then checks how
 * ListKeptRuns completes a journal that was cut short. The completion tests share the text of one
 * Hard game: each writes the beginning of it into a fresh folder and lists that folder, mostly
 * with a .folder file beside it that names the data to replay with. Listing is what changes the
 * file on disk, so the results are read back only after that call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kept_run_fixtures.h"
#include "runs/kept_runs.h"
#include "runs/run_names.h"
#include "session/promille_text.h"

namespace tipsnake::runs::test {
namespace {

// One Hard game kept, with the folder it was played in; made once for the tests that read it.
struct KeptGame {
  // Declared before play, so both folders are destroyed after it and still exist while the journal
  // goes away.
  TempFolder game, kept;
  KeptPlay play;
  std::string text;  // the kept file's bytes
  KeptGame() {
    CopyData(game.path());
    play = PlayKept(game.path(), kept.path(), AHardGame(), LocalTime(2027, 1, 4, 20, 22, 15));
    text = ReadText(play.journal->File());
  }
};

const KeptGame& AKeptGame() {
  // Built on the first call and kept until the program ends. The completion tests write the path
  // of its game folder into their own .folder files, so that folder must stay as it is.
  static const KeptGame kept;
  return kept;
}

TEST(RunJournal, WritesTheSessionFileByteForByteAndNamesItForItsBestHardGame) {
  const KeptGame& k = AKeptGame();
  EXPECT_EQ(k.play.journal->Problem(), "");
  EXPECT_EQ(k.text, session::Format(k.play.session));
  // The first game's text stands for the best one in the name below, so the script must not play a
  // better game after it.
  const auto game = std::find_if(k.play.session.events.begin(), k.play.session.events.end(),
                                 [](const session::Event& e) { return e.kind == session::Event::Kind::kGame; });
  ASSERT_NE(game, k.play.session.events.end()) << "the script plays no game to its end";
  EXPECT_EQ(k.play.journal->File().filename().string(), "2027-01-04_20-22-15_hard-" + game->text + ".session");
  // Only the session file takes the result into its name; the .folder file stays under the
  // starting time.
  EXPECT_EQ(ReadText(k.kept / "2027-01-04_20-22-15.folder"), k.game.path().string() + "\n");
  EXPECT_FALSE(k.kept.Exists("2027-01-04_20-22-15.session")) << "renamed, not copied";
}

TEST(RunJournal, GivesASecondRunOfTheSameSecondANumber) {
  TempFolder game, kept;
  CopyData(game.path());
  const std::tm began = LocalTime(2027, 1, 4, 20, 22, 15);
  // No game is ended here, so the names carry no result and the two runs, given the same time,
  // would collide without the number.
  const KeptPlay first = PlayKept(game.path(), kept.path(), HeadlessScript{}.Type(900, "0").End(3000), began);
  const KeptPlay second = PlayKept(game.path(), kept.path(), HeadlessScript{}.Type(900, "0").End(3000), began);
  EXPECT_EQ(first.journal->File().filename(), "2027-01-04_20-22-15.session");
  EXPECT_EQ(second.journal->File().filename(), "2027-01-04_20-22-15-2.session");
}

TEST(RunJournal, SaysOnceWhyAFolderThatCannotBeWrittenKeepsNothing) {
  TempFolder game, state;
  CopyData(game.path());
  // A plain file stands where a folder is needed, so the path below it cannot be made, whatever
  // rights the user running the test has.
  state.Write("tipsnake", "a file in the folder's way");
  const KeptPlay play = PlayKept(game.path(), state / "tipsnake/sessions", HeadlessScript{}.Type(900, "0").End(3000),
                                 LocalTime(2027, 1, 4, 20, 22, 15));
  EXPECT_EQ(play.journal->Problem(),
            "the run was not kept: cannot write " + (state / "tipsnake/sessions").string() + ": Not a directory");
  EXPECT_TRUE(play.journal->File().empty());
}

// Where a journal is cut: after each line from the events on, and in the middle of each line.
std::vector<std::size_t> CutPlaces(const std::string& text) {
  std::vector<std::size_t> places;
  // 8 is the length of "\nevents\n", so this is where the first event line begins.
  const std::size_t events = text.find("\nevents\n") + 8;
  // A line from 100 with its newline at 120 gives the places 100 and 110, and the next line starts
  // at 121. The uncut text is not among the places.
  for (std::size_t at = events, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    places.push_back(at);
    places.push_back(at + (end - at) / 2);
  }
  return places;
}

// The length of the lines of `cut` before those of its last complete line's call.
std::size_t LinesBeforeTheLastCall(const std::string& cut) {
  // Needs at least one complete line in `cut`. The search for the line before starts at complete -
  // 2 to step over the newline that ends the last one.
  const std::size_t complete = cut.rfind('\n') + 1;
  const std::size_t last = cut.rfind('\n', complete - 2) + 1;
  // The space keeps call 12 from matching the lines of call 123.
  const std::string call = cut.substr(last, cut.find(' ', last) - last) + " ";
  std::size_t first = last;
  // Several lines can belong to one call. With lines of calls 7, 8 and 8, this walks back to the
  // first 8, since a cut may have lost further lines of that call.
  while (first > 0) {
    const std::size_t before = cut.rfind('\n', first - 2) + 1;
    if (cut.compare(before, call.size(), call) != 0) break;
    first = before;
  }
  return first;
}

TEST(RunCompletion, CompletesAJournalCutAnywhereToASessionThatReplaysToItsEnd) {
  const KeptGame& k = AKeptGame();
  const std::vector<std::size_t> places = CutPlaces(k.text);
  ASSERT_GT(places.size(), 40u);
  for (std::size_t cut : places) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut) + ": \"" + k.text.substr(cut > 40 ? cut - 40 : 0, 40) + "\"");
    TempFolder kept;
    kept.Write("2027-01-04_20-22-15.session", k.text.substr(0, cut));
    kept.Write("2027-01-04_20-22-15.folder", k.game.path().string() + "\n");
    const Listing listing = ListKeptRuns(kept.path());
    // Must hold before runs[0] is used, and shows that no cut place makes completion give up.
    ASSERT_EQ(listing.problems, std::vector<std::string>{});
    ASSERT_EQ(listing.runs.size(), 1u);
    const KeptRun& run = listing.runs[0];
    EXPECT_FALSE(run.playing);
    std::string error;
    const auto completed = session::ReadFile(run.path, &error);
    ASSERT_TRUE(completed) << error;
    // What the cut kept is kept (all but its last call, at least), and the run ends there as a
    // closed window ends it.
    const std::size_t sure = LinesBeforeTheLastCall(k.text.substr(0, cut));
    EXPECT_EQ(ReadText(run.path).substr(0, sure), k.text.substr(0, sure));
    EXPECT_LE(completed->calls, k.play.session.calls);
    // A cut near the end can still be completed to the full number of calls; only a shorter run
    // has to end with a stop or a text screen.
    if (completed->calls < k.play.session.calls) {
      ASSERT_FALSE(completed->events.empty());
      EXPECT_EQ(completed->events.back().kind == session::Event::Kind::kStop ||
                    completed->events.back().kind == session::Event::Kind::kScreen,
                true);
      EXPECT_EQ(completed->exitCode, 0);
    }
    EXPECT_EQ(ReplayToItsEnd(run.path), "");
    EXPECT_EQ(run.games, static_cast<int>(std::count_if(completed->events.begin(), completed->events.end(), [](const auto& e) {
                return e.kind == session::Event::Kind::kGame;
              })));
    // Holds because the script's games are Hard ones; an Easy game would count in games without
    // giving a best.
    EXPECT_EQ(run.bestHard.has_value(), run.games > 0);
    EXPECT_EQ(run.name, RunFileName("2027-01-04_20-22-15", run.bestHard ? std::optional(session::PromilleText(*run.bestHard))
                                                                          : std::nullopt));
  }
}

TEST(RunCompletion, KeepsTheEventsACutJournalHeldAtTheirTimes) {
  const KeptGame& k = AKeptGame();
  const std::size_t cut = k.text.find(" frame 140 ");
  ASSERT_NE(cut, std::string::npos);
  // The cut comes after the newline, so the frame line is whole and has to survive completion
  // unchanged.
  const std::size_t lineEnd = k.text.find('\n', cut) + 1;
  TempFolder kept;
  kept.Write("2027-01-04_20-22-15.session", k.text.substr(0, lineEnd));
  kept.Write("2027-01-04_20-22-15.folder", k.game.path().string() + "\n");
  const Listing listing = ListKeptRuns(kept.path());
  ASSERT_EQ(listing.runs.size(), 1u);
  const std::string completed = ReadText(listing.runs[0].path);
  EXPECT_EQ(completed.substr(0, lineEnd), k.text.substr(0, lineEnd));
  EXPECT_NE(completed.find(" stop\nend "), std::string::npos) << completed.substr(lineEnd);
}

TEST(RunCompletion, LeavesARunBeingPlayedAsItIs) {
  const KeptGame& k = AKeptGame();
  TempFolder kept;
  // This cut falls inside the line, leaving only the fields before the word frame.
  const std::string cut = k.text.substr(0, k.text.find(" frame 140 "));
  kept.Write("2027-01-04_20-22-15.session", cut);
  // Holds the lock to the end of the test, as a program still playing would, so the listing has to
  // report the run without completing it.
  const HeldLock playing(kept / "2027-01-04_20-22-15.session");
  const Listing listing = ListKeptRuns(kept.path());
  ASSERT_EQ(listing.runs.size(), 1u);
  EXPECT_TRUE(listing.runs[0].playing);
  EXPECT_EQ(kept.Read("2027-01-04_20-22-15.session"), cut);
}

TEST(RunCompletion, FallsBackToTheDataGivenAndLeavesARunWithoutItsDataAsItIs) {
  const KeptGame& k = AKeptGame();
  const std::string cut = k.text.substr(0, k.text.find(" frame 140 "));
  TempFolder kept;
  kept.Write("2027-01-04_20-22-15.session", cut);
  kept.Write("2027-01-04_20-22-15.folder", "/nonexistent-folder\n");
  // No other data is given and the named folder does not exist, so the run becomes a problem
  // instead of an entry. The second listing works on the same file, which is why it must be
  // untouched.
  const Listing without = ListKeptRuns(kept.path());
  EXPECT_TRUE(without.runs.empty());
  ASSERT_EQ(without.problems.size(), 1u);
  EXPECT_EQ(without.problems[0].rfind("2027-01-04_20-22-15.session: cannot be completed: ", 0), 0u) << without.problems[0];
  EXPECT_EQ(kept.Read("2027-01-04_20-22-15.session"), cut);
  const Listing with = ListKeptRuns(kept.path(), OurData());
  EXPECT_EQ(with.problems, std::vector<std::string>{});
  ASSERT_EQ(with.runs.size(), 1u);
  EXPECT_EQ(ReplayToItsEnd(with.runs[0].path), "");
}

}  // namespace
}  // namespace tipsnake::runs::test
