// The text screens as the window shows them, each against its golden picture: the banner and the
// sound card's question, the manual's first page, a run-time error report and the farewell.
#include <gtest/gtest.h>

#include "monitor/text_screen_picture.h"
#include "support/golden_picture.h"
#include "support/headless_run.h"
#include "support/keys.h"
#include "support/temp_folder.h"
#include "kit_commands.h"

namespace tipsnake {
namespace {

using testing::ExpectGolden;
using testing::HeadlessRun;
using testing::TempFolder;
using testing::kEnterKey;
using testing::kEscapeKey;
using testing::kSpaceKey;

struct TextScreens : ::testing::Test {
  static void SetUpTestSuite() {
    folder = new TempFolder;
    kit::BuildCommand(folder->path());
  }
  static void TearDownTestSuite() { delete folder; }

  // The program run to the end of the script (or its own); the screen as it is then.
  struct Ended {
    std::optional<int> exitCode;
    IndexedImage screen;
    int cursorColumn = 0, cursorRow = 0;
  };
  static Ended RunUntil(const HeadlessScript& script, const std::vector<std::string>& arguments = {}) {
    HeadlessRun run(folder->path(), script);
    Ended ended;
    ended.exitCode = run.Run(arguments);
    EXPECT_NE(run.machine.vga().Mode(), 0x13) << "the run ended in text mode";
    ended.screen = run.host.ScreenAsShown();
    ended.cursorColumn = run.machine.console().CursorColumn();
    ended.cursorRow = run.machine.console().CursorRow();
    return ended;
  }
  static TempFolder* folder;
};
TempFolder* TextScreens::folder = nullptr;

TEST_F(TextScreens, TheBannerAndTheQuestionTheManualARunTimeErrorAndTheFarewell) {
  const Ended question = RunUntil(HeadlessScript{}.End(1500));
  EXPECT_FALSE(question.exitCode) << "still waiting for the answer";
  EXPECT_EQ(question.screen.width, TextScreenPicture::kWidth);
  EXPECT_EQ(question.screen.height, TextScreenPicture::kHeight);
  ExpectGolden(question.screen, "text_banner_and_question");

  ExpectGolden(RunUntil(HeadlessScript{}.End(500), {"/H"}).screen, "text_manual_first_page");

  const Ended report = RunUntil(HeadlessScript{}.Type(900, "x"));
  EXPECT_EQ(report.exitCode, 106);
  ExpectGolden(report.screen, "text_run_time_error");

  // Through the title and the menu's Escape to the exit picture, whose key starts the wipe.
  const Ended farewell = RunUntil(
      HeadlessScript{}.Type(900, "0").Key(6900, kEnterKey).Key(9900, kEscapeKey).Key(17900, kSpaceKey));
  EXPECT_EQ(farewell.exitCode, 0);
  ExpectGolden(farewell.screen, "text_farewell");
}

// The cursor blinks at the VGA's rate, on for 8 frames and off for 8: two looks at the question
// 8 frames apart differ in the underline of the cursor's cell and nowhere else.
TEST_F(TextScreens, TheCursorBlinksInItsCellOnly) {
  const double frameMs = TicksToMilliseconds(kTicksPerFrame);
  const Ended first = RunUntil(HeadlessScript{}.End(1500));
  const Ended second = RunUntil(HeadlessScript{}.End(1500 + 8 * frameMs));
  ASSERT_EQ(first.screen.pixels.size(), second.screen.pixels.size());
  EXPECT_EQ(first.cursorColumn, 13) << "the answer is typed at column 13";
  int differing = 0;
  for (int y = 0; y < TextScreenPicture::kHeight; ++y) {
    for (int x = 0; x < TextScreenPicture::kWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * TextScreenPicture::kWidth + x);
      if (first.screen.pixels[i] == second.screen.pixels[i]) continue;
      ++differing;
      EXPECT_EQ(x / TextScreenPicture::kCellWidth + 1, first.cursorColumn);
      EXPECT_EQ(y / TextScreenPicture::kCellHeight + 1, first.cursorRow);
      const int line = y % TextScreenPicture::kCellHeight;
      EXPECT_TRUE(line == TextScreenPicture::kCursorFirstLine || line == TextScreenPicture::kCursorLastLine) << line;
    }
  }
  EXPECT_EQ(differing, 2 * TextScreenPicture::kCellWidth) << "the underline's two lines of nine pixels";
}

}  // namespace
}  // namespace tipsnake
