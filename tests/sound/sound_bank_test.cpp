/*
 * Loads a patterned sound bank file into the machine's heap, checks what the slots hold, then
 * plays effects and reads back what reached the headless host's recording. The fixture gives a
 * test its own machine, bank, driver and settings; tests that play start with LoadForPlaying,
 * because an effect needs loaded slots, a detected card and a chosen port. A failed load is judged
 * by its run-time error code together with how far the progress line got. The last two tests run
 * the whole program instead, to pin down where the loading stands in start-up.
 */
#include <gtest/gtest.h>

#include <map>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "dos/services.h"
#include "program/game_settings.h"
#include "sound/sound_bank.h"
#include "support/data_files.h"
#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::HeadlessRun;
using testing::TempFolder;

// The smallest size that loads: 47533 + 5687 = 53220 bytes, while 53219 already fails with error
// 100.
constexpr std::size_t kBankFileSize = 47533 + 5687;

// A sound bank file whose every byte tells its offset apart from its neighbours'.
std::vector<std::uint8_t> BankFile(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // The i / 256 term keeps the pattern from repeating every 256 bytes: offset 0 gives 0, offset 1
  // gives 29, and offset 256 gives 1 rather than 0 again. A slot read from a shifted offset
  // therefore does not match.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 29 + i / 256);
  return bytes;
}

struct SoundBankTest : ::testing::Test {
  TempFolder folder;
  HeadlessHost host;
  // Members are built in the order declared, so the folder and the host must stay above the
  // machine that takes them.
  Machine machine{host, folder.path()};
  SoundBank bank;
  SoundBlasterDriver driver;
  GameSettings settings;

  // Loads the bank; the run-time error code it stopped with, or 0.
  int Load() {
    try {
      LoadSoundBank(machine, bank);
      return 0;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.location, "LoadSoundBank");
      return e.code;
    }
  }
  // Port choice 2 is both detected and set. SoundEnabled keeps its default, which must be on for
  // the effects to be heard. A failed ASSERT returns from this helper only; the calling test runs
  // on.
  void LoadForPlaying() {
    folder.Write(kSoundBankFile, BankFile(kBankFileSize));
    ASSERT_EQ(Load(), 0);
    ASSERT_TRUE(DetectSoundBlaster(machine, driver, 2));
    settings.SoundPortChoice = 2;
  }
  // The slot a transfer played, told by its length (0 for none).
  int SlotOf(const PlayedTransfer& t) const {
    // Relies on the slots having different lengths: of two equal ones, the lower number would be
    // reported for both.
    for (int slot = 1; slot <= kSoundSlots; ++slot) {
      if (t.samples.size() == bank.Slot(slot).size) return slot;
    }
    return 0;
  }
  // The slot each transfer played.
  std::vector<int> SlotsPlayed() {
    std::vector<int> slots;
    for (const PlayedTransfer& t : host.SoundRecording().Transfers()) slots.push_back(SlotOf(t));
    return slots;
  }
};

TEST_F(SoundBankTest, LoadsEachSlotFromItsOffsetIntoBlocksWithinOnePage) {
  const std::vector<std::uint8_t> file = BankFile(kBankFileSize);
  folder.Write(kSoundBankFile, file);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(machine.console().RowText(1), "Sound FX........OK");
  EXPECT_EQ(machine.console().CursorRow(), 2) << "the line is ended";
  std::uint32_t previous = 0;
  for (int slot = 1; slot <= kSoundSlots; ++slot) {
    const HeapBlock& block = bank.Slot(slot);
    const SoundSlotLayout layout = kSoundSlotLayouts[static_cast<std::size_t>(slot - 1)];
    ASSERT_EQ(block.size, layout.length) << "slot " << slot;
    EXPECT_GT(block.physical, previous) << "taken in slot order";
    previous = block.physical;
    // The upper 16 bits are the 64 KB page, which a DMA transfer cannot leave. The last byte
    // counts, hence the - 1: a block of 0x1000 bytes at 0x1F000 ends at 0x1FFFF and fits, one byte
    // more would reach page 2.
    EXPECT_EQ(block.physical >> 16, (block.physical + block.size - 1) >> 16) << "slot " << slot << " crosses a page";
    const auto bytes = machine.Bytes(block);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin() + layout.offset)) << "slot " << slot;
  }
  FreeSoundBank(machine, bank);
  EXPECT_EQ(machine.heap().BytesInUse(), 0u);
  EXPECT_FALSE(bank.Slot(1).Allocated());
}

TEST_F(SoundBankTest, TheFileMustReachTheEndOfSlotFive) {
  struct Case {
    std::size_t size;
    int error;
    const char* progress;
  };
  // Bytes beyond the needed size are ignored, and a short file gives error 100. The dots show how
  // far the load came: eight and OK when complete, seven when one byte is missing, two for an
  // empty file.
  for (const Case& c : {Case{kBankFileSize, 0, "Sound FX........OK"}, Case{kBankFileSize + 1000, 0, "Sound FX........OK"},
                        Case{kBankFileSize - 1, 100, "Sound FX......."}, Case{40389, 100, "Sound FX......"},
                        Case{0, 100, "Sound FX.."}}) {
    TempFolder f;
    f.Write(kSoundBankFile, BankFile(c.size));
    HeadlessHost h;
    Machine p(h, f.path());
    SoundBank b;
    int error = 0;
    try {
      LoadSoundBank(p, b);
    } catch (const RunTimeError& e) {
      error = e.code;
    }
    EXPECT_EQ(error, c.error) << c.size;
    EXPECT_EQ(p.console().RowText(1), c.progress) << c.size;
  }
}

TEST_F(SoundBankTest, AMissingFileStopsRightAfterTheTitleAndAFullHeapAfterTheOpening) {
  // Nothing has been written to the fixture's folder yet, so the open itself fails and no dot
  // follows the title.
  EXPECT_EQ(Load(), 2);
  EXPECT_EQ(machine.console().RowText(1), "Sound FX");

  TempFolder f;
  f.Write(kSoundBankFile, BankFile(kBankFileSize));
  HeadlessHost h;
  Machine p(h, f.path());
  // Leaves 20000 bytes of the largest free block. The single dot expected below means the file was
  // opened and the heap gave out before the next step was shown.
  p.heap().Allocate(p.heap().LargestFreeBlock() - 20000, "test");
  SoundBank b;
  try {
    LoadSoundBank(p, b);
    FAIL() << "the heap had no room for the bank";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code, 203);
  }
  EXPECT_EQ(p.console().RowText(1), "Sound FX.");
}

TEST_F(SoundBankTest, EffectsPlayTheirSlotAt12500HzOnlyWhenACardWasChosenAndSoundIsOn) {
  LoadForPlaying();
  PlayEffect(machine, driver, bank, settings.EffectsAudible(), 3);
  ASSERT_EQ(host.SoundRecording().Transfers().size(), 1u);
  const PlayedTransfer& t = host.SoundRecording().Transfers()[0];
  EXPECT_EQ(t.rate, 12500u);
  const auto slot3 = machine.Bytes(bank.Slot(3));
  EXPECT_EQ(t.samples, std::vector<std::uint8_t>(slot3.begin(), slot3.end()));

  // Turns off one switch at a time, first the sound and then the card choice, so that either alone
  // must silence the effect. The count stays at the one transfer from above.
  settings.SoundEnabled = 0;
  PlayEffect(machine, driver, bank, settings.EffectsAudible(), 3);
  settings.SoundEnabled = 1;
  settings.SoundPortChoice = 0;
  PlayEffect(machine, driver, bank, settings.EffectsAudible(), 3);
  EXPECT_EQ(host.SoundRecording().Transfers().size(), 1u);
}

TEST_F(SoundBankTest, ItemsOfKindsOneToFivePlaySlotFiveThreeTimesAsOftenAsFourOrSix) {
  LoadForPlaying();
  machine.random().Seed(12345);
  // A copy taken after seeding yields the same numbers as the machine's generator. The two stay in
  // step only if PlayItemSound draws exactly one Below(5) per call.
  RandomGenerator mirror = machine.random();
  std::map<int, int> count;
  std::vector<int> expected, played;
  for (int i = 0; i < 5000; ++i) {
    // Cycles through kinds 1 to 5 while the expected slot depends on the draw alone, so the kind
    // must make no difference.
    PlayItemSound(machine, driver, bank, settings.EffectsAudible(), static_cast<ItemKind>(1 + i % 5));
    expected.push_back(std::vector<int>{4, 5, 5, 5, 6}[mirror.Below(5)]);
    played.push_back(SlotOf(host.SoundRecording().Transfers().back()));  // the speakers keep only the latest
  }
  EXPECT_EQ(played, expected) << "0 plays slot 4; 1, 2 and 3 slot 5; 4 slot 6";
  for (int slot : played) ++count[slot];
  // In 5000 plays about 1000, 3000 and 1000 fall to slots 4, 5 and 6. The seed is fixed, so the
  // tolerance cannot make the test fail now and then.
  EXPECT_NEAR(count[5] / static_cast<double>(count[4]), 3.0, 0.3);
  EXPECT_NEAR(count[5] / static_cast<double>(count[6]), 3.0, 0.3);
}

TEST_F(SoundBankTest, KindsSixAndSevenAlwaysPlayTheirSlotAndDrawNothing) {
  LoadForPlaying();
  const std::uint64_t draws = machine.random().Draws();
  // Six calls give four transfers: kind 6 plays slot 1 and kind 7 slot 2, while 0 and 8 lie
  // outside the known kinds and play nothing.
  for (int kind : {6, 7, 6, 0, 8, 7}) PlayItemSound(machine, driver, bank, settings.EffectsAudible(), static_cast<ItemKind>(kind));
  EXPECT_EQ(SlotsPlayed(), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(machine.random().Draws(), draws);
}

TEST_F(SoundBankTest, NoRandomNumberIsDrawnWhileTheEffectCannotBeHeard) {
  LoadForPlaying();
  struct Case {
    const char* what;
    std::uint8_t choice, enabled;
  };
  for (const Case& c : {Case{"sound off", 2, 0}, Case{"no card chosen", 0, 1}}) {
    settings.SoundPortChoice = c.choice;
    settings.SoundEnabled = c.enabled;
    // A draw for an unheard effect would shift the later numbers of the machine's generator, so
    // the count must stand still. The empty port log shows that the card is not touched either.
    const std::uint64_t draws = machine.random().Draws();
    machine.ports().StartRecording();
    for (int kind = 1; kind <= 7; ++kind) PlayItemSound(machine, driver, bank, settings.EffectsAudible(), static_cast<ItemKind>(kind));
    EXPECT_EQ(machine.random().Draws(), draws) << c.what;
    EXPECT_TRUE(machine.ports().Log().empty()) << c.what;
  }
  EXPECT_TRUE(host.SoundRecording().Transfers().empty());
}

TEST_F(SoundBankTest, EatingAnItemWhileAnEffectPlaysCutsItOff) {
  LoadForPlaying();
  PlayItemSound(machine, driver, bank, settings.EffectsAudible(), ItemKind::kBurger);
  DelayMs(machine, 200);
  PlayItemSound(machine, driver, bank, settings.EffectsAudible(), ItemKind::kHotDog);
  DelayMs(machine, 2000);
  const auto& played = host.SoundRecording().Transfers();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_TRUE(played[0].cutOff);
  // 200 ms at 12500 Hz are 2500 samples, heard before the second effect took over. Which slot was
  // drawn does not matter as long as it is longer than that.
  EXPECT_EQ(played[0].heard.size(), 2500u);
  EXPECT_TRUE(played[1].Finished());
}

TEST(SoundBankAtStartUp, AMissingBankIsError2RightAfterTheTitleEvenWithoutSound) {
  TempFolder folder;
  testing::WriteStartUpDataFiles(folder);
  // The helper writes a silent bank along with the other files; it is removed so that the sound
  // bank is the one file missing.
  std::filesystem::remove(folder / kSoundBankFile);
  HeadlessRun run(folder.path(), HeadlessScript{}.Type(0, "0"));
  EXPECT_EQ(run.Run(), 2);
  std::string row;
  // The row depends on how much start-up printed before, so it is searched for, and the loop ends
  // at the first hit.
  for (int r = 1; r <= TextConsole::kRows && row.empty(); ++r) {
    if (run.machine.console().RowText(r).starts_with("Sound FX")) row = run.machine.console().RowText(r);
  }
  EXPECT_EQ(row, "Sound FXRuntime error 2 at LoadSoundBank.");
  EXPECT_NE(run.machine.console().ScreenText().find("Sprites........OK"), std::string::npos) << "after the sprites";
}

TEST(SoundBankAtStartUp, IsLoadedAfterTheDataLineWhateverThePortChoice) {
  for (const char* choice : {"0", "2"}) {
    TempFolder folder;
    testing::WriteStartUpDataFiles(folder);
    folder.Write(kSoundBankFile, BankFile(kBankFileSize));
    HeadlessRun run(folder.path(), HeadlessScript{}.Type(0, choice).Key(60000, {13, 0x1C}).Key(65000, {27, 1}).Key(75000, {13, 0x1C}));
    EXPECT_EQ(run.Run(), 0) << choice;
    // The run is over by now, so the text is read from the copy the host kept before graphics
    // began. The ASSERT stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(run.host.ConsoleBeforeGraphics());
    const std::string screen = run.host.ConsoleBeforeGraphics()->ScreenText();
    EXPECT_NE(screen.find("Loading Data:"), std::string::npos);
    EXPECT_GT(screen.find("Sound FX........OK"), screen.find("Loading Data:")) << choice;
  }
}

}  // namespace
}  // namespace tipsnake
