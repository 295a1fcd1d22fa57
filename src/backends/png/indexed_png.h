#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tipsnake {

// An 8-bit palette image: one palette index per pixel, row-major, and up to 256 colours of
// 8-bit red, green, blue.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<std::array<std::uint8_t, 3>> palette;  // 1..256 entries
};

// Whether a write may replace a file of the same name, or makes a new file or none.
enum class PngWrite { kReplace, kNewFile };

// Writes the image as an indexed PNG; false (and a reason) on failure.
bool WriteIndexedPng(const std::filesystem::path& path, const IndexedImage& image, std::string* error = nullptr,
                     PngWrite mode = PngWrite::kReplace);
// Reads an indexed PNG (bit depth 8 or less, colour type palette); nullopt (and a reason) when
// the file is missing, broken or not an indexed image.
std::optional<IndexedImage> ReadIndexedPng(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace tipsnake
