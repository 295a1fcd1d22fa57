#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tipsnake::kit {

// A problem with files the kit reads or writes; the message says which file and why.
struct KitError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<std::uint8_t>;

// The picture archive: eight pictures of a 768-byte palette block (256 entries of 6-bit red,
// green, blue) and 320 x 200 pixels, back to back with no header.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kPaletteBlockBytes = 768;
inline constexpr std::size_t kPicturePixelBytes = 64000;
inline constexpr std::size_t kPictureBytes = kPaletteBlockBytes + kPicturePixelBytes;
inline constexpr int kPictureCount = 8;

// What each picture of the archive is.
enum PictureIndex : int {
  kResultPicture = 0,
  kTitlePicture = 1,
  kPlayfieldPicture = 2,
  kHighScorePicture = 3,
  kMenuPicture = 4,
  kBossPicture = 5,
  kExitPicture = 6,
  kInfoPicture = 7,
};

// The sprite file: eight raw pixel blocks back to back.
struct SpriteShape {
  int width = 0;
  int height = 0;
  bool transparent = false;  // byte 32 is not drawn
  std::size_t Bytes() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
};
inline constexpr int kSpriteCount = 8;
// Block 6 is read but never drawn by the game; 21 x 26 is our own choice for it.
inline constexpr std::array<SpriteShape, kSpriteCount> kSpriteShapes{{
    {12, 19, false}, {12, 19, false}, {12, 19, false}, {12, 19, false},
    {24, 26, true},  {21, 26, false}, {16, 14, true},  {19, 6, true},
}};
inline constexpr std::uint8_t kSpriteTransparentByte = 32;

// The intro logo: 320 x 200 palette indexes without a palette.
inline constexpr std::size_t kLogoBytes = 64000;

// The sound bank: six blocks of unsigned 8-bit mono samples for 12500 Hz. The slots are
// numbered 1..6; the file holds them in the order 6, 1, 2, 3, 4, 5.
inline constexpr int kSoundSlotCount = 6;
inline constexpr int kSoundSampleRate = 12500;
inline constexpr std::array<std::size_t, kSoundSlotCount> kSoundSlotLengths{10384, 6347, 12238, 7144, 5687, 11420};
inline constexpr std::array<int, kSoundSlotCount> kSoundFileOrder{6, 1, 2, 3, 4, 5};
std::size_t SoundSlotOffset(int slot);  // where slot 1..6 starts in the file
inline constexpr std::size_t kSoundBankBytes = 47533 + 5687;

// The document shown by the viewer: text with CR LF line ends.
inline constexpr std::size_t kDocumentMaxLines = 94;
inline constexpr std::size_t kDocumentMaxLineLength = 79;

inline constexpr const char* kArchiveFileName = "zuvuri.gfx";
inline constexpr const char* kSpriteFileName = "zt22spr.dat";
inline constexpr const char* kLogoFileName = "zlgr2_a1.dat";
inline constexpr const char* kSoundFileName = "ZUVURI.SFX";
inline constexpr const char* kDocumentFileName = "zlgr22.doc";

struct Picture {
  std::array<std::uint8_t, kPaletteBlockBytes> palette{};  // 6-bit values as the DAC takes them
  Bytes pixels = Bytes(kPicturePixelBytes, 0);
};

// Everything the five data files hold.
struct DataSet {
  std::array<Picture, kPictureCount> pictures;
  std::array<Bytes, kSpriteCount> sprites;  // block 1 at index 0
  Bytes logo = Bytes(kLogoBytes, 0);
  std::array<Bytes, kSoundSlotCount> sounds;  // slot 1 at index 0
  std::string document;
};

// The bytes of each file.
Bytes ArchiveFileBytes(const DataSet& data);
Bytes SpriteFileBytes(const DataSet& data);
Bytes SoundFileBytes(const DataSet& data);

// The folder's files are named as on DOS, in any case (dos/dos_names.h): ZUVURI.GFX is read as
// zuvuri.gfx and written over.

// Writes the five files into the folder (created when missing).
void WriteDataFiles(const DataSet& data, const std::filesystem::path& folder);
// Reads the five files; a missing or short file is a KitError. Bytes past what the game reads
// are ignored and reported in `ignored` (one line per file), as are the names a file was not
// read under where several differ only in case.
DataSet ReadDataFiles(const std::filesystem::path& folder, std::vector<std::string>* ignored = nullptr);

Bytes ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace tipsnake::kit
