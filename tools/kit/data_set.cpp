/*
 * Turns a DataSet into the five data files and back. The picture, sprite and sound files carry no
 * headers or lengths, so writer and reader must agree through the same size and order tables. On
 * writing, each block's size is checked before it is joined to the rest; on reading, a file's
 * total is checked first and the blocks are then cut out by offset. A size mismatch in either
 * direction is thrown as a KitError.
 */
#include "data_set.h"

#include <fstream>
#include <iterator>

#include "dos/dos_names.h"

namespace tipsnake::kit {

// Adds up the lengths of the slots stored before this one. Slot 6 comes first, at 0, so slot 1
// starts at 11420 and slot 2 at 11420 + 10384 = 21804. A number outside 1..6 matches nothing and
// throws.
std::size_t SoundSlotOffset(int slot) {
  std::size_t offset = 0;
  for (int inFile : kSoundFileOrder) {
    if (inFile == slot) return offset;
    offset += kSoundSlotLengths[static_cast<std::size_t>(inFile - 1)];
  }
  throw KitError("no sound slot " + std::to_string(slot));
}

Bytes ArchiveFileBytes(const DataSet& data) {
  Bytes bytes;
  bytes.reserve(kPictureBytes * kPictureCount);
  for (const Picture& picture : data.pictures) {
    // The reader finds picture n at n * 64768, so one picture of another size would shift all
    // those after it.
    if (picture.pixels.size() != kPicturePixelBytes) throw KitError("a picture is not 320 x 200 pixels");
    bytes.insert(bytes.end(), picture.palette.begin(), picture.palette.end());
    bytes.insert(bytes.end(), picture.pixels.begin(), picture.pixels.end());
  }
  return bytes;
}

Bytes SpriteFileBytes(const DataSet& data) {
  Bytes bytes;
  for (int block = 0; block < kSpriteCount; ++block) {
    const Bytes& sprite = data.sprites[static_cast<std::size_t>(block)];
    // Blocks differ in size and follow each other directly: 1 to 4 take 228 bytes each, so block 5
    // starts at 912 and, being 624 long, puts block 6 at 1536.
    if (sprite.size() != kSpriteShapes[static_cast<std::size_t>(block)].Bytes()) {
      throw KitError("sprite block " + std::to_string(block + 1) + " has the wrong size");
    }
    bytes.insert(bytes.end(), sprite.begin(), sprite.end());
  }
  return bytes;
}

Bytes SoundFileBytes(const DataSet& data) {
  Bytes bytes;
  // Goes in file order, not slot order, to match SoundSlotOffset.
  for (int slot : kSoundFileOrder) {
    const Bytes& sound = data.sounds[static_cast<std::size_t>(slot - 1)];
    if (sound.size() != kSoundSlotLengths[static_cast<std::size_t>(slot - 1)]) {
      throw KitError("sound slot " + std::to_string(slot) + " has the wrong length");
    }
    bytes.insert(bytes.end(), sound.begin(), sound.end());
  }
  return bytes;
}

Bytes ReadWholeFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are, including the document's CR LF line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw KitError("cannot open " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Also catches a failed open, because writing to a failed stream does nothing and leaves it
  // failed.
  if (!out) throw KitError("cannot write " + path.string());
}

void WriteDataFiles(const DataSet& data, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // The logo is written as it stands, with no function of its own to check its size. The other
  // checks run while the bytes are built, before the file concerned is opened and truncated.
  if (data.logo.size() != kLogoBytes) throw KitError("the logo is not 64000 bytes");
  // A file already there under another case is rewritten, not joined by a second one.
  WriteWholeFile(DosPathOf(folder, kArchiveFileName), ArchiveFileBytes(data));
  WriteWholeFile(DosPathOf(folder, kSpriteFileName), SpriteFileBytes(data));
  WriteWholeFile(DosPathOf(folder, kLogoFileName), data.logo);
  WriteWholeFile(DosPathOf(folder, kSoundFileName), SoundFileBytes(data));
  WriteWholeFile(DosPathOf(folder, kDocumentFileName), Bytes(data.document.begin(), data.document.end()));
}

namespace {

// The path of the data file `name` in the folder, found in any case as the game finds it; the
// names it was not found under are reported in `ignored`.
std::filesystem::path DataFilePath(const std::filesystem::path& folder, const char* name, std::vector<std::string>* ignored) {
  const DosNameMatch match = FindDosName(folder, name);
  if (!match.ignored.empty() && ignored) ignored->push_back(DosNameChoiceLine(folder, match));
  return folder / match.found;
}

// Returns exactly `needed` bytes or throws, which keeps the fixed offsets in ReadDataFiles within
// bounds. With a null `ignored`, surplus bytes are dropped without a report.
Bytes ReadAtLeast(const std::filesystem::path& path, std::size_t needed, std::vector<std::string>* ignored) {
  Bytes bytes = ReadWholeFile(path);
  if (bytes.size() < needed) {
    throw KitError(path.string() + " is too short: " + std::to_string(bytes.size()) + " bytes, " +
                   std::to_string(needed) + " needed");
  }
  if (bytes.size() > needed && ignored) {
    ignored->push_back(path.filename().string() + ": " + std::to_string(bytes.size() - needed) +
                       " bytes past the end are not used by the game and were left out");
  }
  bytes.resize(needed);
  return bytes;
}

}  // namespace

DataSet ReadDataFiles(const std::filesystem::path& folder, std::vector<std::string>* ignored) {
  DataSet data;
  const Bytes archive = ReadAtLeast(DataFilePath(folder, kArchiveFileName, ignored), kPictureBytes * kPictureCount, ignored);
  for (std::size_t n = 0; n < kPictureCount; ++n) {
    // Picture 2, for example, has its palette at 129536 and its pixels 768 bytes later, at 130304.
    const auto start = archive.begin() + static_cast<std::ptrdiff_t>(n * kPictureBytes);
    std::copy(start, start + kPaletteBlockBytes, data.pictures[n].palette.begin());
    data.pictures[n].pixels.assign(start + kPaletteBlockBytes, start + kPictureBytes);
  }
  std::size_t spriteBytes = 0;
  for (const SpriteShape& shape : kSpriteShapes) spriteBytes += shape.Bytes();
  const Bytes sprites = ReadAtLeast(DataFilePath(folder, kSpriteFileName, ignored), spriteBytes, ignored);
  std::size_t at = 0;
  for (std::size_t block = 0; block < kSpriteCount; ++block) {
    const std::size_t size = kSpriteShapes[block].Bytes();
    data.sprites[block].assign(sprites.begin() + static_cast<std::ptrdiff_t>(at),
                               sprites.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  data.logo = ReadAtLeast(DataFilePath(folder, kLogoFileName, ignored), kLogoBytes, ignored);
  const Bytes sounds = ReadAtLeast(DataFilePath(folder, kSoundFileName, ignored), kSoundBankBytes, ignored);
  // Slots are filled in number order although the file is not: slot 5 is the last in the file,
  // from 47533 to 53220, the end of the bank.
  for (int slot = 1; slot <= kSoundSlotCount; ++slot) {
    const std::size_t offset = SoundSlotOffset(slot);
    const std::size_t length = kSoundSlotLengths[static_cast<std::size_t>(slot - 1)];
    data.sounds[static_cast<std::size_t>(slot - 1)].assign(
        sounds.begin() + static_cast<std::ptrdiff_t>(offset),
        sounds.begin() + static_cast<std::ptrdiff_t>(offset + length));
  }
  // The document has no fixed size, so it is taken whole, and an empty file gives an empty string.
  const Bytes document = ReadWholeFile(DataFilePath(folder, kDocumentFileName, ignored));
  data.document.assign(document.begin(), document.end());
  return data;
}

}  // namespace tipsnake::kit
