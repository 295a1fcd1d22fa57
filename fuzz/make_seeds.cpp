// Writes the binary seed inputs of the fuzz targets into DIR/<target>/: files of our own data
// set (made by the kit) and small pieces of them, so none of these are kept in the repository.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit_commands.h"
#include "wave_file.h"

using namespace tipsnake::kit;
namespace fs = std::filesystem;

namespace {

void Seed(const fs::path& folder, const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(folder / target);
  WriteWholeFile(folder / target / name, bytes);
}

Bytes With(std::uint8_t first, const Bytes& rest) {
  Bytes bytes{first};
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

Bytes Part(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size()))); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  const fs::path folder = argv[1];
  const fs::path work = folder / "kit-files";
  const DataSet data = BuildDataSet();
  WriteDataFiles(data, work / "data");
  std::vector<std::string> notes;
  UnpackCommand(work / "data", work / "unpacked", notes);

  const Bytes archive = ArchiveFileBytes(data);
  Seed(folder, "picture_archive", "one_picture", Part(archive, 768 + 64000));
  Seed(folder, "picture_archive", "two_pictures", Part(archive, 2 * (768 + 64000)));
  Seed(folder, "picture_archive", "palette_only", Part(archive, 768));
  Seed(folder, "logo", "logo", data.logo);
  Seed(folder, "logo", "short", Part(data.logo, 1000));
  Seed(folder, "sound_bank", "bank", With(0, SoundFileBytes(data)));
  Seed(folder, "sound_bank", "bank_on_a_full_heap", With(100, SoundFileBytes(data)));
  Seed(folder, "sprites", "sprites", SpriteFileBytes(data));
  const Bytes document(data.document.begin(), data.document.end());
  Seed(folder, "document_viewer", "manual", With(3, document));
  Seed(folder, "document_viewer", "manual_at_the_end", With(100, document));

  // Each run of the kit's targets packs (and unpacks) a whole data set: a few seeds keep the
  // start of a short run short.
  const std::vector<std::string> names = {SpriteFileName(8), SoundFileName(5), kDocumentTextName};
  const std::vector<std::uint8_t> packIndex = {16, 21, 23};  // their places among pack's inputs
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Bytes file = ReadWholeFile(work / "unpacked" / names[i]);
    Seed(folder, "kit_pack", names[i], With(packIndex[i], file));
  }
  for (const std::string& name : {SpriteFileName(1), SpriteFileName(8)}) {
    Seed(folder, "kit_png", name, ReadWholeFile(work / "unpacked" / name));
  }
  WriteWaveFile(work / "short.wav", Bytes{128, 130, 126, 140, 120}, 12500);
  Seed(folder, "kit_wav", "short.wav", ReadWholeFile(work / "short.wav"));
  Seed(folder, "kit_wav", "sound5.wav", ReadWholeFile(work / "unpacked" / SoundFileName(5)));

  // Damage in the palette block of the archive, a cut sprite file, and a manual of lone line
  // feeds.
  Seed(folder, "kit_unpack", "archive_palette", Bytes{0, 0, 0, 0, 0, 'T', 'i', 'p', 63, 64, 255});
  Seed(folder, "kit_unpack", "sprites_cut", Bytes{1, 0x10, 0x02, 0, 1, 'x'});
  Seed(folder, "kit_unpack", "manual", Bytes{4, 0, 0, 0, 2, 'a', '\n', 'b', '\r', '\n'});
  Bytes longPatch{2, 0x00, 0x7D, 0, 0};  // 1000 bytes over the logo's middle
  for (int i = 0; i < 1000; ++i) longPatch.push_back(static_cast<std::uint8_t>(253 + i % 3));
  Seed(folder, "kit_unpack", "logo_patch", longPatch);
  fs::remove_all(work);
  return 0;
}
