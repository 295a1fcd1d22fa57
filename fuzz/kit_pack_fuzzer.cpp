// `pack` over the unpacked files of our data set with one of them replaced by the input (its
// first byte picks which: a picture, the logo, a sprite, a sound or the manual): pack either
// writes the five data files or stops with a KitError. What it writes holds the other files'
// parts unchanged, the manual with CR LF line ends, and unpacked and packed again gives the
// same bytes.
#include <filesystem>

#include "kit_data.h"

using namespace tipsnake;
using namespace tipsnake::fuzzing;

// libFuzzer times each input from its start, and making the data set takes far longer than an
// input (seconds under the sanitizers, over twenty on two busy cores): it is made here, before
// the first input.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  BuiltKitData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 300000) return -1;
  const KitData& kit = BuiltKitData();
  static const std::vector<std::string> names = PackInputNames();
  const std::string& name = names[data[0] % names.size()];
  const std::filesystem::path out = Scratch().path() / "edited";
  const std::filesystem::path packed = Scratch().path() / "packed";
  std::filesystem::remove_all(out);
  std::filesystem::remove_all(packed);
  std::filesystem::copy(kit.unpacked, out);
  Scratch().Write("edited/" + name, data + 1, size - 1);
  std::vector<std::string> notes;
  try {
    kit::PackCommand(out, packed, notes);
  } catch (const kit::KitError&) {
    return 0;
  }
  const kit::DataSet result = kit::ReadDataFiles(packed);
  if (name == kit::kDocumentTextName) {
    FUZZ_REQUIRE(result.document == WithCrLf(std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
    FUZZ_REQUIRE(kit::ArchiveFileBytes(result) == kit::ArchiveFileBytes(kit.set));
    FUZZ_REQUIRE(kit::SpriteFileBytes(result) == kit::SpriteFileBytes(kit.set));
    FUZZ_REQUIRE(kit::SoundFileBytes(result) == kit::SoundFileBytes(kit.set));
    FUZZ_REQUIRE(result.logo == kit.set.logo);
    return 0;
  }
  FUZZ_REQUIRE(result.document == kit.set.document);
  // The packed files, unpacked and packed again, come back byte for byte.
  const std::filesystem::path again = Scratch().path() / "again";
  const std::filesystem::path repacked = Scratch().path() / "repacked";
  std::filesystem::remove_all(again);
  std::filesystem::remove_all(repacked);
  notes.clear();
  kit::UnpackCommand(packed, again, notes);
  FUZZ_REQUIRE(notes.empty());
  kit::PackCommand(again, repacked, notes);
  for (const char* file : {kit::kArchiveFileName, kit::kSpriteFileName, kit::kLogoFileName, kit::kSoundFileName,
                           kit::kDocumentFileName}) {
    FUZZ_REQUIRE(ReadBytes(packed / file) == ReadBytes(repacked / file));
  }
  return 0;
}
