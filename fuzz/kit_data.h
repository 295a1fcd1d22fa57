#pragma once
// Our data set and its unpacked files, made once per fuzzing process for the kit's targets.
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kit_commands.h"

namespace tipsnake::fuzzing {

struct KitData {
  std::filesystem::path data;      // the five data files that `build` writes
  std::filesystem::path unpacked;  // what `unpack` makes of them
  kit::DataSet set;
};

inline const KitData& BuiltKitData() {
  static const KitData kit = [] {
    KitData k;
    k.data = Scratch().path() / "data";
    k.unpacked = Scratch().path() / "unpacked";
    k.set = kit::BuildDataSet();
    kit::WriteDataFiles(k.set, k.data);
    std::vector<std::string> notes;
    kit::UnpackCommand(k.data, k.unpacked, notes);
    return k;
  }();
  return kit;
}

// The files `pack` reads, in a fixed order: the pictures, the logo, the sprites, the sounds and
// the manual.
inline std::vector<std::string> PackInputNames() {
  std::vector<std::string> names;
  for (int n = 0; n < kit::kPictureCount; ++n) names.push_back(kit::PictureFileName(n));
  names.push_back(kit::kLogoImageName);
  for (int b = 1; b <= kit::kSpriteCount; ++b) names.push_back(kit::SpriteFileName(b));
  for (int s = 1; s <= kit::kSoundSlotCount; ++s) names.push_back(kit::SoundFileName(s));
  names.push_back(kit::kDocumentTextName);
  return names;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  const kit::Bytes bytes = kit::ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The document as `pack` stores it: a line feed without its carriage return gets one.
inline std::string WithCrLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace tipsnake::fuzzing
