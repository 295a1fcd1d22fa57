/*
 * Starts the whole program on the test machine with a typed answer to the port question and checks
 * what the sound card detection does next. The fixture fills a folder with small data files and
 * supplies a script that also leads past the intro to the exit. The simulated card sits at 220, so
 * only answer 2 finds it. Recorded port accesses and console rows, counted from 1, are the
 * evidence, and recording must start before the run.
 */
#include <gtest/gtest.h>

#include "support/data_files.h"
#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::HeadlessRun;
using testing::TempFolder;

struct SoundCardAtStartUp : ::testing::Test {
  TempFolder folder;
  SoundCardAtStartUp() { testing::WriteStartUpDataFiles(folder); }
  // The answer to the port question, then a key for the intro's title.
  static HeadlessScript AnswerThenKey(std::string answer) {
    return HeadlessScript{}.Type(0, std::move(answer)).Key(60000, {13, 0x1C}).Key(65000, {27, 1}).Key(75000, {13, 0x1C});
  }
};

TEST_F(SoundCardAtStartUp, ChoiceTwoFindsTheCardAndLoadingGoesOn) {
  HeadlessRun run(folder.path(), AnswerThenKey("2"));
  // Answer 2 means base 220, so these are offsets 6, A, C and E. 22C is watched although the
  // expected four accesses leave it out: a write there would raise the count.
  run.machine.ports().StartRecording({0x226, 0x22A, 0x22C, 0x22E});
  EXPECT_EQ(run.Run(), 0);
  ASSERT_TRUE(run.host.ConsoleBeforeGraphics());
  EXPECT_EQ(run.host.ConsoleBeforeGraphics()->RowText(16), "Loading Data:");
  EXPECT_EQ(run.machine.ports().Log().size(), 4u) << "reset, reset, status, data: nothing more";
}

TEST_F(SoundCardAtStartUp, NoCardAtTheChosenPortEndsTheProgramWithTwoMessages) {
  struct Case {
    const char* answer;
    bool audioOutput;
  };
  for (const Case& c : {Case{"1", true}, Case{"3", true}, Case{"6", true}, Case{"1", false}}) {
    // Start-up writes zlgr22.hip when it is missing, so each case needs its own folder for the
    // check at the end to speak of this run alone.
    TempFolder f;
    testing::WriteStartUpDataFiles(f);
    HeadlessRun run(f.path(), HeadlessScript{}.Type(0, c.answer));
    run.host.SetAudioAvailable(c.audioOutput);
    EXPECT_EQ(run.Run(), 0) << c.answer;
    const TextConsole& console = run.machine.console();
    EXPECT_EQ(console.RowText(15), "") << c.answer;
    EXPECT_EQ(console.RowText(16), "Error while initializing Sound card. Please check configuration..");
    EXPECT_EQ(console.RowText(17), "Gravis Ultrasound owners: Load SBOS!");
    EXPECT_EQ(console.Cell(1, 16).attribute, 0x0C);
    EXPECT_EQ(console.Cell(1, 17).attribute, 0x0C);
    EXPECT_EQ(console.RowText(18), "");
    EXPECT_FALSE(f.Exists("zlgr22.hip")) << "nothing after the detection ran";
  }
}

TEST_F(SoundCardAtStartUp, ChoiceTwoFindsTheCardAlsoWithoutSpeakers) {
  HeadlessRun run(folder.path(), AnswerThenKey("2"));
  run.host.SetAudioAvailable(false);
  EXPECT_EQ(run.Run(), 0);
  ASSERT_TRUE(run.host.ConsoleBeforeGraphics());
  EXPECT_EQ(run.host.ConsoleBeforeGraphics()->RowText(16), "Loading Data:");
}

TEST_F(SoundCardAtStartUp, ChoiceZeroAsksNothingOfTheCard) {
  HeadlessRun run(folder.path(), AnswerThenKey("0"));
  // Six more ports are watched besides the detection's four, so an empty log also rules out
  // accesses to those.
  run.machine.ports().StartRecording({0x226, 0x22A, 0x22C, 0x22E, 0x0A, 0x0B, 0x0C, 0x02, 0x03, 0x83});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_TRUE(run.machine.ports().Log().empty());
}

}  // namespace
}  // namespace tipsnake
