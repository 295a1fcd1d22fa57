#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/png/indexed_png.h"

namespace tipsnake {

// A true-colour image: one 0x00RRGGBB pixel per element, row-major.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Writes the image as an 8-bit RGB PNG; false (and a reason) on failure.
bool WriteRgbPng(const std::filesystem::path& path, const RgbImage& image, std::string* error = nullptr,
                 PngWrite mode = PngWrite::kReplace);

}  // namespace tipsnake
