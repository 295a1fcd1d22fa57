/*
 * Loads pictures from archives written to a temporary folder and checks where the bytes end up.
 * SelectPicture sets the offset that both loaders read from: the palette goes straight to the DAC,
 * the pixels go to WorkPicture, and ShowWorkPicture copies them on to BackgroundCopy or the
 * screen. WorkPicture has to be allocated before pixels are loaded, while the palette needs no
 * buffer. Failures arrive as a RunTimeError, whose code the fixture turns into a return value.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"
#include "dos/run_time_error.h"
#include "graphics/picture_archive.h"
#include "graphics/vga_primitives.h"
#include "support/data_files.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::PatternArchive;
using testing::PatternPicture;
using testing::TempFolder;

struct Archive : ::testing::Test {
  TempFolder folder;
  HeadlessHost host;
  Machine machine{host, folder.path()};
  PictureBuffers pictures;

  // A view of the heap block itself, so it can be used only after AllocWorkPicture.
  std::span<std::uint8_t> Work() { return machine.Bytes(pictures.WorkPicture); }
  // Returns 0 when the load succeeds. Exceptions of other types are not caught and fail the test.
  int RunTimeErrorOf(const std::function<void()>& load) {
    try {
      load();
    } catch (const RunTimeError& e) {
      return e.code;
    }
    return 0;
  }
};

TEST_F(Archive, SelectingPictureSevenServesItsPaletteAndPixels) {
  folder.Write("zuvuri.gfx", PatternArchive());
  SelectPicture(pictures, 7);
  // A picture takes 64768 bytes, its palette first, so picture 7 starts at 453376, far beyond what
  // 16 bits can hold.
  EXPECT_EQ(pictures.PictureOffset, 7u * (768 + 64000));
  AllocWorkPicture(machine, pictures);
  LoadPicturePalette(machine, pictures, kPictureArchiveName);
  LoadPicturePixels(machine, pictures, kPictureArchiveName);
  const testing::TestPicture seven = PatternPicture(7);
  // Stops short of entry 255, which the loader makes black whatever the file holds.
  for (int i = 0; i < 255; ++i) {
    EXPECT_EQ(machine.vga().Dac()[i], (DacEntry{seven.palette[3 * i], seven.palette[3 * i + 1], seven.palette[3 * i + 2]}))
        << i;
  }
  EXPECT_TRUE(std::equal(seven.pixels.begin(), seven.pixels.end(), Work().begin()));
}

TEST_F(Archive, ThePaletteLoadWritesAllEntriesInOrderWithEntry255Black) {
  testing::TestPicture white;
  // Entry 255 is white in the file too, so its black can come only from the loader. No picture is
  // selected: fresh buffers point at picture 0, the only one here.
  white.palette.fill(63);
  folder.Write("zuvuri.gfx", testing::ArchiveOf({white}));
  machine.ports().StartRecording();
  LoadPicturePalette(machine, pictures, kPictureArchiveName);
  const std::vector<PortAccess>& log = machine.ports().Log();
  ASSERT_EQ(log.size(), 256u * 4u) << "only DAC writes: no retrace wait, no reads";
  for (int i = 0; i < 256; ++i) {
    // Each entry takes four writes, its index and then red, green and blue, so entry 5 fills log
    // places 20 to 23.
    EXPECT_EQ(log[4 * i], (PortAccess{PortAccess::Kind::kOut, kPortDacWriteIndex, std::uint8_t(i)}));
    const std::uint8_t v = i == 255 ? 0 : 63;
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(log[4 * i + c], (PortAccess{PortAccess::Kind::kOut, kPortDacData, v}));
  }
  EXPECT_EQ(host.Retraces(), 0u);
}

TEST_F(Archive, AnArchiveOfExactlyEightPicturesServesPictureSevenAndOneByteLessDoesNot) {
  std::vector<std::uint8_t> bytes = PatternArchive();
  ASSERT_EQ(bytes.size(), 8u * (768 + 64000));
  folder.Write("zuvuri.gfx", bytes);
  AllocWorkPicture(machine, pictures);
  SelectPicture(pictures, 7);
  EXPECT_EQ(RunTimeErrorOf([&] { LoadPicturePixels(machine, pictures, kPictureArchiveName); }), 0);
  EXPECT_EQ(Work()[63999], PatternPicture(7).pixels[63999]);

  // The byte lost is the last pixel of picture 7. Its palette stands before the pixels and can
  // still be read.
  bytes.pop_back();
  folder.Write("zuvuri.gfx", bytes);
  EXPECT_EQ(RunTimeErrorOf([&] { LoadPicturePalette(machine, pictures, kPictureArchiveName); }), 0)
      << "the palette block is still whole";
  EXPECT_EQ(machine.vga().Dac()[1].red, PatternPicture(7).palette[3]);
  EXPECT_EQ(RunTimeErrorOf([&] { LoadPicturePixels(machine, pictures, kPictureArchiveName); }), kErrorDiskReadError);
}

TEST_F(Archive, AMissingArchiveIsRunTimeError2) {
  // Allocated so that the absent file is the only thing the pixel load can fail on.
  AllocWorkPicture(machine, pictures);
  EXPECT_EQ(RunTimeErrorOf([&] { LoadPicturePalette(machine, pictures, kPictureArchiveName); }), kErrorFileNotFound);
  EXPECT_EQ(RunTimeErrorOf([&] { LoadPicturePixels(machine, pictures, kPictureArchiveName); }), kErrorFileNotFound);
  folder.Write("zuvuri.gfx", std::vector<std::uint8_t>(700, 1));
  EXPECT_EQ(RunTimeErrorOf([&] { LoadPicturePalette(machine, pictures, kPictureArchiveName); }), kErrorDiskReadError)
      << "shorter than the 765 palette bytes";
}

TEST_F(Archive, LoadersTouchOnlyWhatTheyShould) {
  folder.Write("zuvuri.gfx", PatternArchive());
  AllocWorkPicture(machine, pictures);
  AllocBackgroundCopy(machine, pictures);
  // Fills all 64001 bytes, so a write to the one past the picture would show.
  std::fill(Work().begin(), Work().end(), std::uint8_t{0xEE});
  SelectPicture(pictures, 3);
  LoadPicturePalette(machine, pictures, kPictureArchiveName);
  EXPECT_EQ(std::count(Work().begin(), Work().end(), 0xEE), 64001) << "the palette load leaves WorkPicture alone";

  const DacPalette dac = machine.vga().Dac();
  LoadPicturePixels(machine, pictures, kPictureArchiveName);
  EXPECT_EQ(machine.vga().Dac(), dac) << "the pixel load leaves the DAC alone";
  EXPECT_EQ(Work()[64000], 0xEE) << "the 64001st byte is never loaded";

  auto background = machine.Bytes(pictures.BackgroundCopy);
  std::fill(background.begin(), background.end(), std::uint8_t{0x11});
  auto window = machine.DisplayWindow();
  std::fill(window.begin(), window.end(), std::uint8_t{0x22});
  ShowWorkPicture(machine, pictures, PictureDestination::kBackgroundCopy);
  EXPECT_TRUE(std::equal(background.begin(), background.begin() + 64000, Work().begin()));
  EXPECT_EQ(background[64000], 0x11);
  // The window is larger than a picture: 65536 - 64000 = 1536 bytes lie hidden below the last row.
  EXPECT_EQ(std::count(window.begin(), window.end(), 0x22), 65536);
  ShowWorkPicture(machine, pictures, PictureDestination::kScreen);
  EXPECT_TRUE(std::equal(window.begin(), window.begin() + 64000, Work().begin()));
  EXPECT_EQ(std::count(window.begin() + 64000, window.end(), 0x22), 1536) << "the hidden bytes stay";
}

TEST_F(Archive, PictureBuffersAreHeapBlocksOf64001Bytes) {
  const std::uint32_t before = machine.heap().BytesInUse();
  AllocWorkPicture(machine, pictures);
  AllocBackgroundCopy(machine, pictures);
  EXPECT_EQ(pictures.WorkPicture.size, 64001u);
  EXPECT_EQ(pictures.BackgroundCopy.size, 64001u);
  EXPECT_EQ(machine.heap().BlocksInUse(), 2u);
  FreeWorkPicture(machine, pictures);
  FreeBackgroundCopy(machine, pictures);
  EXPECT_FALSE(pictures.WorkPicture.Allocated());
  // Compared with the count at the start, so both blocks must have gone back to the heap in full.
  EXPECT_EQ(machine.heap().BytesInUse(), before);
}

TEST_F(Archive, TakingPictureBuffersWithoutGivingThemBackEndsInHeapOverflow) {
  EXPECT_EQ(RunTimeErrorOf([&] {
              // Each call overwrites the handle and the block before it stays taken. Eight blocks
              // make 512008 of the 524288 bytes, and the ninth would need 576009.
              for (int i = 0; i < 9; ++i) AllocWorkPicture(machine, pictures);
            }),
            kErrorHeapOverflow)
      << "512 KB hold eight of them";
}

}  // namespace
}  // namespace tipsnake
