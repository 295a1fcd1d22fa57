// `unpack` of our data files with one of them damaged (cut short, overwritten or grown by the
// input), then `pack`: unpack stops with a KitError exactly when a file is shorter than what
// the game reads; otherwise pack gives back every file byte for byte, except what unpack says
// it leaves out (bytes past the end, palette values above 63) and the manual's lone line feeds,
// which become CR LF.
#include <filesystem>

#include "kit_data.h"

using namespace tipsnake;
using namespace tipsnake::fuzzing;

namespace {

struct FileRule {
  const char* name;
  std::size_t needed;  // what the game reads; 0 for the manual, which is read whole
};
constexpr FileRule kFiles[] = {{kit::kArchiveFileName, kit::kPictureBytes * kit::kPictureCount},
                               {kit::kSpriteFileName, 2420},
                               {kit::kLogoFileName, kit::kLogoBytes},
                               {kit::kSoundFileName, kit::kSoundBankBytes},
                               {kit::kDocumentFileName, 0}};

}  // namespace

// libFuzzer times each input from its start, and making the data set takes far longer than an
// input (seconds under the sanitizers, over twenty on two busy cores): it is made here, before
// the first input.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  BuiltKitData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // byte 0: which file; bytes 1..3: where the damage starts; byte 4: bit 0 cuts the file there,
  // bit 1 replaces the manual by the patch; the rest: bytes written from there on.
  if (size < 5 || size > 100000) return -1;
  const KitData& kit = BuiltKitData();
  const FileRule& rule = kFiles[data[0] % 5];
  std::string file = ReadBytes(kit.data / rule.name);
  const std::size_t at = (std::size_t{data[1]} | std::size_t{data[2]} << 8 | std::size_t{data[3]} << 16) % (file.size() + 1);
  const std::string patch(reinterpret_cast<const char*>(data + 5), size - 5);
  if (rule.needed == 0 && (data[4] & 2)) {
    file = patch;
  } else {
    if (file.size() < at + patch.size()) file.resize(at + patch.size());
    file.replace(at, patch.size(), patch);
    if (data[4] & 1) file.resize(at + patch.size());
  }
  const std::filesystem::path damaged = Scratch().path() / "damaged";
  const std::filesystem::path out = Scratch().path() / "unpacked-damaged";
  const std::filesystem::path packed = Scratch().path() / "packed";
  for (const auto& p : {damaged, out, packed}) std::filesystem::remove_all(p);
  std::filesystem::copy(kit.data, damaged);
  Scratch().Write(std::string("damaged/") + rule.name, file);
  std::vector<std::string> notes;
  try {
    kit::UnpackCommand(damaged, out, notes);
  } catch (const kit::KitError&) {
    FUZZ_REQUIRE(file.size() < rule.needed);
    return 0;
  }
  FUZZ_REQUIRE(file.size() >= rule.needed);
  std::vector<std::string> packNotes;
  kit::PackCommand(out, packed, packNotes);
  FUZZ_REQUIRE(packNotes.empty());
  std::string expected = file;
  if (rule.needed == 0) {
    expected = WithCrLf(file);
  } else {
    expected.resize(rule.needed);
    if (rule.name == std::string(kit::kArchiveFileName)) {
      for (std::size_t n = 0; n < kit::kPictureCount; ++n)
        for (std::size_t i = 0; i < kit::kPaletteBlockBytes; ++i) expected[n * kit::kPictureBytes + i] &= 63;
    }
  }
  if (notes.empty()) FUZZ_REQUIRE(expected == file || rule.needed == 0);
  FUZZ_REQUIRE(ReadBytes(packed / rule.name) == expected);
  for (const FileRule& other : kFiles) {
    if (&other != &rule) FUZZ_REQUIRE(ReadBytes(packed / other.name) == ReadBytes(kit.data / other.name));
  }
  return 0;
}
