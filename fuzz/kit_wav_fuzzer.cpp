// A WAV file of any bytes, as `pack` reads the sounds a user edited: ReadWaveFile gives either
// 8-bit mono samples and their rate or a KitError; samples it gives, written and read again,
// are the same samples at the same rate.
#include "fuzz_support.h"
#include "wave_file.h"

using namespace tipsnake::kit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& folder = tipsnake::fuzzing::Scratch();
  folder.Write("in.wav", data, size);
  Bytes samples;
  int rate = 0;
  try {
    samples = ReadWaveFile(folder.path() / "in.wav", &rate);
  } catch (const KitError& e) {
    FUZZ_REQUIRE(std::string(e.what()).find("in.wav") != std::string::npos);
    return 0;
  }
  FUZZ_REQUIRE(samples.size() <= size);
  WriteWaveFile(folder.path() / "again.wav", samples, rate);
  int rateAgain = 0;
  const Bytes again = ReadWaveFile(folder.path() / "again.wav", &rateAgain);
  FUZZ_REQUIRE(again == samples && rateAgain == rate);
  return 0;
}
