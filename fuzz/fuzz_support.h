#pragma once
// What every fuzz target shares: a folder of its own for the files it reads, and the check that
// stops the run (a finding) when something that must hold does not.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tipsnake::fuzzing {

// A fresh folder for this process, removed at its end.
class ScratchFolder {
 public:
  ScratchFolder() {
    path_ = std::filesystem::temp_directory_path() / ("tipsnake-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  void Write(std::string_view name, const std::uint8_t* data, std::size_t size) const {
    std::ofstream out(path_ / std::string(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  void Write(std::string_view name, std::string_view bytes) const {
    Write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::string Read(std::string_view name) const {
    std::ifstream in(path_ / std::string(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

// One folder for the whole process: libFuzzer runs every input in the same process.
inline ScratchFolder& Scratch() {
  static ScratchFolder folder;
  return folder;
}

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, what);
  std::abort();
}

}  // namespace tipsnake::fuzzing

#define FUZZ_REQUIRE(condition) \
  ((condition) ? (void)0 : ::tipsnake::fuzzing::Fail(#condition, __FILE__, __LINE__))
