// tipsnake-font-from-pcf FONT OUT: converts the console font from a PCF file (gzip'd or plain)
// into OUT, the C++ source of TextModeFont(). On failure OUT is left as it was and one line on
// stderr names the file and the problem.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "console_font.h"

namespace {

constexpr const char* kName = "tipsnake-font-from-pcf";

// Written beside OUT and moved over it, so a build stopped halfway leaves no half a source.
void WriteWhole(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      const std::string problem = std::strerror(errno);
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
      throw tipsnake::font::FontError(path.string() + ": cannot be written: " + problem);
    }
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    const std::string problem = std::strerror(errno);
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    throw tipsnake::font::FontError(path.string() + ": cannot be written: " + problem);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << kName << " FONT.pcf.gz OUT.cpp   convert the console font into OUT.cpp\n";
    return 2;
  }
  try {
    WriteWhole(argv[2], tipsnake::font::ConvertConsoleFont(argv[1]));
  } catch (const std::exception& e) {
    std::cerr << kName << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
