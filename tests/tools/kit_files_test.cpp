/*
 * Runs the kit's build, unpack and pack commands in temporary folders and compares the files they
 * leave. The steps depend on each other: unpack reads the folder that build filled, and pack reads
 * the folder that unpack filled. Repairs and oddities that don't stop a command are collected in a
 * notes list, while missing or misshapen input throws KitError. The layout tests skip the folders
 * and turn a marked data set straight into file bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backends/png/indexed_png.h"
#include "colours.h"
#include "data_set.h"
#include "kit_commands.h"
#include "support/temp_folder.h"
#include "wave_file.h"

namespace tipsnake::kit {
namespace {

using testing::TempFolder;

const char* const kDataFiles[] = {kArchiveFileName, kSpriteFileName, kLogoFileName, kSoundFileName, kDocumentFileName};

TEST(KitBuild, WritesTheFilesInTheirExactSizes) {
  TempFolder folder;
  BuildCommand(folder.path());
  // Each of the eight pictures takes 768 palette bytes and 64000 pixel bytes, 518144 in all.
  EXPECT_EQ(std::filesystem::file_size(folder / kArchiveFileName), 8u * (768 + 64000));
  EXPECT_EQ(std::filesystem::file_size(folder / kSpriteFileName), 2420u);
  EXPECT_EQ(std::filesystem::file_size(folder / kLogoFileName), 64000u);
  // The last slot starts at 47533 and is 5687 long, so the file ends at 53220.
  EXPECT_EQ(std::filesystem::file_size(folder / kSoundFileName), 47533u + 5687u);
  EXPECT_GT(std::filesystem::file_size(folder / kDocumentFileName), 1000u);
}

TEST(KitBuild, TwoBuildsGiveTheSameBytes) {
  TempFolder first, second;
  BuildCommand(first.path());
  BuildCommand(second.path());
  // Comparing inside EXPECT_TRUE keeps a failure down to the file's name; EXPECT_EQ would print
  // both files' contents.
  for (const char* name : kDataFiles) EXPECT_TRUE(first.Read(name) == second.Read(name)) << name;
}

// A data set whose every part tells where it came from.
DataSet MarkedDataSet() {
  DataSet data;
  for (std::size_t n = 0; n < kPictureCount; ++n) {
    // Palettes hold 0 to 7 and pixels 100 to 107, so one byte tells both the picture and which
    // half of it was read.
    data.pictures[n].palette.fill(static_cast<std::uint8_t>(n));
    data.pictures[n].pixels.assign(kPicturePixelBytes, static_cast<std::uint8_t>(100 + n));
  }
  // Sprites and sounds are marked from 1, the numbers they go by in file names and slots, which
  // also keeps the marks apart from zero filling.
  for (std::size_t b = 0; b < kSpriteCount; ++b) data.sprites[b].assign(kSpriteShapes[b].Bytes(), static_cast<std::uint8_t>(b + 1));
  for (std::size_t s = 0; s < kSoundSlotCount; ++s) data.sounds[s].assign(kSoundSlotLengths[s], static_cast<std::uint8_t>(s + 1));
  return data;
}

TEST(KitFormats, EachPictureStartsAtItsOffsetWithPaletteThenPixels) {
  const Bytes archive = ArchiveFileBytes(MarkedDataSet());
  ASSERT_EQ(archive.size(), 8u * 64768);
  for (std::size_t n = 0; n < kPictureCount; ++n) {
    // The first and last byte of both parts are probed. For picture 1 the palette covers 64768 to
    // 65535 and the pixels 65536 to 129535, so a shift by one byte shows at an edge.
    EXPECT_EQ(archive[n * 64768], n);
    EXPECT_EQ(archive[n * 64768 + 767], n);
    EXPECT_EQ(archive[n * 64768 + 768], 100 + n);
    EXPECT_EQ(archive[n * 64768 + 64767], 100 + n);
  }
}

TEST(KitFormats, SpriteBlocksFollowOneAnother) {
  const Bytes file = SpriteFileBytes(MarkedDataSet());
  struct Block { std::size_t offset, size; };
  // Each offset is the one before plus its size, as in 1536 + 546 = 2082, and the last block ends
  // at 2420, the file's full length.
  const Block blocks[] = {{0, 228}, {228, 228}, {456, 228}, {684, 228}, {912, 624}, {1536, 546}, {2082, 224}, {2306, 114}};
  ASSERT_EQ(file.size(), 2420u);
  for (std::size_t b = 0; b < 8; ++b) {
    EXPECT_EQ(file[blocks[b].offset], b + 1);
    EXPECT_EQ(file[blocks[b].offset + blocks[b].size - 1], b + 1);
  }
}

TEST(KitFormats, SoundSlotsAreInFileOrderSixThenOneToFive) {
  const Bytes file = SoundFileBytes(MarkedDataSet());
  struct Slot { int slot; std::size_t offset, length; };
  // Slot 6 opens the file, so slot 1 starts at 11420, right after it. The marks still follow the
  // slot number: slot 6 comes from sounds[5], which is filled with 6.
  const Slot slots[] = {{6, 0, 11420}, {1, 11420, 10384}, {2, 21804, 6347}, {3, 28151, 12238}, {4, 40389, 7144}, {5, 47533, 5687}};
  ASSERT_EQ(file.size(), 53220u);
  for (const Slot& s : slots) {
    EXPECT_EQ(SoundSlotOffset(s.slot), s.offset);
    EXPECT_EQ(file[s.offset], s.slot) << "slot " << s.slot;
    EXPECT_EQ(file[s.offset + s.length - 1], s.slot) << "slot " << s.slot;
  }
}

TEST(KitFormats, APartOfTheWrongSizeIsRefused) {
  DataSet data = MarkedDataSet();
  // One byte too few here and one too many below: a wrong length in either direction must throw
  // rather than shift the parts that follow.
  data.sprites[5].pop_back();
  EXPECT_THROW(SpriteFileBytes(data), KitError);
  // Starts again from a whole set, so the short sprite can't be what makes the sound file throw.
  data = MarkedDataSet();
  data.sounds[2].push_back(128);
  EXPECT_THROW(SoundFileBytes(data), KitError);
}

TEST(KitRoundTrip, UnpackThenPackGivesTheSameBytes) {
  TempFolder built, unpacked, packed;
  BuildCommand(built.path());
  std::vector<std::string> notes;
  UnpackCommand(built.path(), unpacked.path(), notes);
  PackCommand(unpacked.path(), packed.path(), notes);
  // Untouched files need no mending, so neither command may add a note.
  EXPECT_TRUE(notes.empty());
  for (const char* name : kDataFiles) EXPECT_TRUE(built.Read(name) == packed.Read(name)) << name;
}

TEST(KitRoundTrip, EverySixBitPaletteValueSurvivesThePng) {
  TempFolder built, unpacked, packed;
  DataSet data = BuildDataSet();
  // The block's 768 bytes run through 0 to 63 twelve times. As 64 is no multiple of 3, red, green
  // and blue each meet all 64 values, and two values merged by the change to PNG's eight bits and
  // back would show.
  for (std::size_t i = 0; i < kPaletteBlockBytes; ++i) data.pictures[3].palette[i] = static_cast<std::uint8_t>(i % 64);
  WriteDataFiles(data, built.path());
  std::vector<std::string> notes;
  UnpackCommand(built.path(), unpacked.path(), notes);
  PackCommand(unpacked.path(), packed.path(), notes);
  EXPECT_TRUE(built.Read(kArchiveFileName) == packed.Read(kArchiveFileName));
}

TEST(KitUnpack, WritesIndexedPicturesSpritesAndEightBitWaves) {
  TempFolder built, unpacked;
  BuildCommand(built.path());
  std::vector<std::string> notes;
  UnpackCommand(built.path(), unpacked.path(), notes);
  const auto picture = ReadIndexedPng(unpacked / PictureFileName(kMenuPicture));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 320);
  EXPECT_EQ(picture->palette.size(), 256u);
  const auto preview = ReadIndexedPng(unpacked / PicturePreviewFileName(kExitPicture));
  ASSERT_TRUE(preview);
  // The preview carries the exit screen's colours, with a full six-bit channel, 63, widened to
  // 255.
  EXPECT_EQ(preview->palette[4], (std::array<std::uint8_t, 3>{255, 0, 255}));  // the exit screen's entry 4
  const auto sprite = ReadIndexedPng(unpacked / SpriteFileName(8));
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->width, 19);
  EXPECT_EQ(sprite->height, 6);
  int rate = 0;
  EXPECT_EQ(ReadWaveFile(unpacked / SoundFileName(3), &rate).size(), 12238u);
  EXPECT_EQ(rate, 12500);
}

TEST(KitPack, MendsWhatEditorsChangeAndSaysSo) {
  TempFolder built, unpacked, packed;
  BuildCommand(built.path());
  std::vector<std::string> notes;
  UnpackCommand(built.path(), unpacked.path(), notes);
  // The first line ends in a bare line feed and the second already in CR LF: packing must add the
  // missing CR without doubling the other.
  unpacked.Write(kDocumentTextName, "line one\nline two\r\n");
  // Slot 2 holds 6347 samples, so these 100 leave 6247 to be filled.
  WriteWaveFile(unpacked / SoundFileName(2), Bytes(100, 200), 12500);
  PackCommand(unpacked.path(), packed.path(), notes);
  EXPECT_EQ(packed.Read(kDocumentFileName), "line one\r\nline two\r\n");
  const std::string sounds = packed.Read(kSoundFileName);
  // char may be signed, in which case 200 would read as -56 without the cast.
  EXPECT_EQ(static_cast<std::uint8_t>(sounds[SoundSlotOffset(2) + 99]), 200);
  EXPECT_EQ(static_cast<std::uint8_t>(sounds[SoundSlotOffset(2) + 100]), 128);  // filled up with silence
  // Just the short sound is reported; mending the line ending adds no note.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("sound2.wav"), std::string::npos);
}

TEST(KitErrors, MissingOrShortFilesAndWrongImagesAreReported) {
  TempFolder built, unpacked, packed;
  BuildCommand(built.path());
  std::vector<std::string> notes;
  UnpackCommand(built.path(), unpacked.path(), notes);

  std::filesystem::remove(unpacked / SpriteFileName(5));
  EXPECT_THROW(PackCommand(unpacked.path(), packed.path(), notes), KitError);
  // A readable PNG of 100 pixels, where sprite 5 takes 624, so the refusal is about the image's
  // form and not about a missing file.
  IndexedImage wrong{10, 10, Bytes(100, 0), {{0, 0, 0}}};
  ASSERT_TRUE(WriteIndexedPng(unpacked / SpriteFileName(5), wrong));
  EXPECT_THROW(PackCommand(unpacked.path(), packed.path(), notes), KitError);

  // One byte short of 64000 is already an error, unlike surplus bytes, which are only noted.
  built.Write(kLogoFileName, std::string(63999, '\0'));
  EXPECT_THROW(ReadDataFiles(built.path()), KitError);
  std::filesystem::remove(built / kLogoFileName);
  EXPECT_THROW(ReadDataFiles(built.path()), KitError);
  EXPECT_THROW(ReadWaveFile(built / kDocumentFileName), KitError);
}

TEST(KitUnpack, BytesPastWhatTheGameReadsAreNamed) {
  TempFolder built, unpacked;
  BuildCommand(built.path());
  // The file grows to 64005 bytes. Unpacking still succeeds and names the five it left over.
  built.Write(kLogoFileName, built.Read(kLogoFileName) + "extra");
  std::vector<std::string> notes;
  UnpackCommand(built.path(), unpacked.path(), notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("zlgr2_a1.dat: 5 bytes"), std::string::npos);
}

}  // namespace
}  // namespace tipsnake::kit
