#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "backends/png/indexed_png.h"

namespace tipsnake::testing {

// Compares a screen with its golden picture in tests/program/golden/; with TIPSNAKE_REWRITE_GOLDEN
// set, writes it there instead (look at the pictures before committing them).
inline void ExpectGolden(const IndexedImage& screen, const std::string& name) {
  const char* source = std::getenv("TIPSNAKE_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::filesystem::path path = std::filesystem::path(source) / "tests" / "program" / "golden" / (name + ".png");
  if (std::getenv("TIPSNAKE_REWRITE_GOLDEN")) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(WriteIndexedPng(path, screen)) << path;
    return;
  }
  const std::optional<IndexedImage> golden = ReadIndexedPng(path);
  ASSERT_TRUE(golden) << path << " is missing: run with TIPSNAKE_REWRITE_GOLDEN=1 to write it";
  EXPECT_TRUE(golden->pixels == screen.pixels && golden->palette == screen.palette)
      << name << " differs from " << path << " (TIPSNAKE_REWRITE_GOLDEN=1 rewrites it)";
}

}  // namespace tipsnake::testing
