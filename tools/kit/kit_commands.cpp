/*
 * Moves the game's data set between three forms: built from code, stored as the game's data files,
 * and unpacked into files that ordinary editors open. DataSet is the hub: building fills one from
 * the drawing and sound code, unpacking reads one and writes it out, and packing fills one from
 * the edited files. Pixels travel as palette indexes throughout, while palettes change between
 * 6-bit DAC values and the 8-bit values of PNG. Problems that can be worked around are added to
 * `notes`; a PNG that cannot be used raises KitError.
 */
#include "kit_commands.h"

#include "backends/png/indexed_png.h"
#include "colours.h"
#include "document.h"
#include "logo.h"
#include "monitor/dac_colours.h"
#include "pictures.h"
#include "previews.h"
#include "sounds.h"
#include "sprites.h"
#include "wave_file.h"

namespace tipsnake::kit {

namespace {

// Adding 127 before the division rounds to the nearest step: 128 gives 8191 / 255 = 32, where
// plain truncation would give 31. The result stays within 0 to 63.
std::uint8_t EightBitToDac(std::uint8_t v) { return static_cast<std::uint8_t>((v * 63 + 127) / 255); }

// Keeps the order of the entries, since the pixels refer to them by position.
std::vector<std::array<std::uint8_t, 3>> EightBitColours(const ColourTable& colours) {
  std::vector<std::array<std::uint8_t, 3>> out;
  for (const Rgb6& c : colours.entries) out.push_back({DacToEightBit(c.red), DacToEightBit(c.green), DacToEightBit(c.blue)});
  return out;
}

void WritePng(const std::filesystem::path& path, int width, int height, const Bytes& pixels, const ColourTable& colours) {
  IndexedImage image{width, height, pixels, EightBitColours(colours)};
  std::string error;
  if (!WriteIndexedPng(path, image, &error)) throw KitError(error);
}

// The size is checked here because the callers store the pixels without their width and height;
// another shape would be read back with its rows shifted.
IndexedImage ReadPng(const std::filesystem::path& path, int width, int height) {
  std::string error;
  auto image = ReadIndexedPng(path, &error);
  if (!image) throw KitError(error);
  if (image->width != width || image->height != height) {
    throw KitError(path.string() + " must be " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  return *image;
}

// The logo's colours told apart: 253 shows only until the second ramp ends, 254 from the
// second ramp on, 255 all the time.
ColourTable LogoLegendColours() {
  ColourTable colours;
  for (int i = 1; i < 253; ++i) colours[i] = {63, 0, 63};  // never visible in the game
  colours[253] = {63, 40, 0};
  colours[254] = {0, 48, 63};
  colours[255] = {63, 63, 63};
  return colours;
}

// The end of one ramp: 255 and the ramp's own colour are both full white, so they look alike here
// as in the intro, unlike in the legend colours.
ColourTable LogoRampColours(bool secondRamp) {
  ColourTable colours;
  colours[255] = {63, 63, 63};
  colours[secondRamp ? 254 : 253] = {63, 63, 63};
  return colours;
}

}  // namespace

// Unpack and pack both take their names from these functions, so a change here keeps them in step.
// Pictures count from 0, sprites and sounds from 1.
std::string PictureFileName(int picture) { return "picture" + std::to_string(picture) + ".png"; }
std::string PicturePreviewFileName(int picture) { return "picture" + std::to_string(picture) + "_preview.png"; }
std::string SpriteFileName(int block) { return "sprite" + std::to_string(block) + ".png"; }
std::string SoundFileName(int slot) { return "sound" + std::to_string(slot) + ".wav"; }

// The sprites must be built before the pictures, which are drawn with them: the exit picture, for
// one, leaves a gap shaped like the big stein.
DataSet BuildDataSet() {
  DataSet data;
  data.sprites = BuildSprites();
  data.pictures = BuildPictures(data.sprites);
  data.logo = BuildLogo();
  data.sounds = BuildSounds();
  data.document = BuildDocument();
  return data;
}

// The whole set is built before WriteDataFiles starts, so an exception while building leaves the
// folder's files as they were.
void BuildCommand(const std::filesystem::path& folder) { WriteDataFiles(BuildDataSet(), folder); }

void UnpackCommand(const std::filesystem::path& folder, const std::filesystem::path& out, std::vector<std::string>& notes) {
  const DataSet data = ReadDataFiles(folder, &notes);
  std::filesystem::create_directories(out);
  for (int n = 0; n < kPictureCount; ++n) {
    const Picture& picture = data.pictures[static_cast<std::size_t>(n)];
    for (std::uint8_t v : picture.palette) {
      if (v > 63) {
        // One note per picture is enough, so the scan stops at the first such value.
        notes.push_back("picture " + std::to_string(n) + ": palette values above 63 are kept only in their low 6 bits");
        break;
      }
    }
    WritePng(out / PictureFileName(n), kScreenWidth, kScreenHeight, picture.pixels, ColourTable::FromBlock(picture.palette));
  }
  // The same pixels as in the plain picture file, under the palette of the screen that shows them.
  // Pack does not read the previews, so edits belong in the plain files.
  WritePng(out / PicturePreviewFileName(kResultPicture), kScreenWidth, kScreenHeight,
           data.pictures[kResultPicture].pixels, ResultScreenPalette());
  WritePng(out / PicturePreviewFileName(kExitPicture), kScreenWidth, kScreenHeight,
           data.pictures[kExitPicture].pixels, ExitScreenPalette());
  for (const auto& [name, preview] : {std::pair{kExitScreenPreviewName, ExitScreenPreview(data)},
                                      std::pair{kPlayScenePreviewName, PlayScenePreview(data)}}) {
    WritePng(out / name, kScreenWidth, kScreenHeight, preview.canvas.pixels(), preview.colours);
  }
  WritePng(out / kLogoImageName, kScreenWidth, kScreenHeight, data.logo, LogoLegendColours());
  WritePng(out / "logo_first_ramp_preview.png", kScreenWidth, kScreenHeight, data.logo, LogoRampColours(false));
  WritePng(out / "logo_second_ramp_preview.png", kScreenWidth, kScreenHeight, data.logo, LogoRampColours(true));
  // Block numbers start at 1 but the arrays at 0, so sprite1.png holds data.sprites[0]. The sound
  // slots below work the same way.
  for (int block = 1; block <= kSpriteCount; ++block) {
    const SpriteShape& shape = kSpriteShapes[static_cast<std::size_t>(block - 1)];
    WritePng(out / SpriteFileName(block), shape.width, shape.height, data.sprites[static_cast<std::size_t>(block - 1)],
             SpritePalette());
  }
  for (int slot = 1; slot <= kSoundSlotCount; ++slot) {
    WriteWaveFile(out / SoundFileName(slot), data.sounds[static_cast<std::size_t>(slot - 1)], kSoundSampleRate);
  }
  WriteWholeFile(out / kDocumentTextName, Bytes(data.document.begin(), data.document.end()));
}

// Reads and checks every input before the single write at the end, so a missing or wrongly sized
// picture leaves the data files untouched.
void PackCommand(const std::filesystem::path& out, const std::filesystem::path& folder, std::vector<std::string>& notes) {
  DataSet data;
  for (int n = 0; n < kPictureCount; ++n) {
    const IndexedImage image = ReadPng(out / PictureFileName(n), kScreenWidth, kScreenHeight);
    Picture& picture = data.pictures[static_cast<std::size_t>(n)];
    picture.pixels = image.pixels;
    // The palette block is flat, three bytes an entry: the red of entry 5 is byte 15. A PNG may
    // carry fewer than 256 entries; the rest then keep what a new Picture holds.
    for (std::size_t i = 0; i < image.palette.size(); ++i)
      for (std::size_t c = 0; c < 3; ++c) picture.palette[3 * i + c] = EightBitToDac(image.palette[i][c]);
  }
  // Just the indexes are taken from the logo, and from the sprites below. Changing a palette
  // colour in the editor has no effect there; a pixel must change its index.
  data.logo = ReadPng(out / kLogoImageName, kScreenWidth, kScreenHeight).pixels;
  for (int block = 1; block <= kSpriteCount; ++block) {
    const SpriteShape& shape = kSpriteShapes[static_cast<std::size_t>(block - 1)];
    data.sprites[static_cast<std::size_t>(block - 1)] = ReadPng(out / SpriteFileName(block), shape.width, shape.height).pixels;
  }
  for (int slot = 1; slot <= kSoundSlotCount; ++slot) {
    int rate = 0;
    Bytes samples = ReadWaveFile(out / SoundFileName(slot), &rate);
    const std::size_t length = kSoundSlotLengths[static_cast<std::size_t>(slot - 1)];
    // The samples are not converted: a 25000 Hz recording would play at half speed and, being
    // twice as long, is more likely to be cut below.
    if (rate != kSoundSampleRate) {
      notes.push_back(SoundFileName(slot) + " is " + std::to_string(rate) + " Hz; the game plays it at 12500 Hz");
    }
    if (samples.size() != length) {
      notes.push_back(SoundFileName(slot) + " has " + std::to_string(samples.size()) + " samples; slot " +
                      std::to_string(slot) + " holds " + std::to_string(length) + ", so it was " +
                      (samples.size() < length ? "filled up with silence" : "cut short"));
      // 128 is the middle of the unsigned 8-bit range, hence silence. The note above has to come
      // first, as it reports the size before this change.
      samples.resize(length, 128);
    }
    data.sounds[static_cast<std::size_t>(slot - 1)] = std::move(samples);
  }
  // An editor may have saved plain line ends; the viewer wants CR LF.
  const Bytes text = ReadWholeFile(out / kDocumentTextName);
  // Looks back in the input, not in the output, so a CR LF pair passes unchanged while a bare LF
  // gains a CR. The test for i == 0 covers a text that opens with LF and has no byte before it.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) data.document += '\r';
    data.document += static_cast<char>(text[i]);
  }
  WriteDataFiles(data, folder);
}

}  // namespace tipsnake::kit
