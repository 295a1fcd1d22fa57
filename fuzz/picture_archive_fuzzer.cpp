// zuvuri.gfx of any size and bytes: for each picture 0..7, LoadPicturePalette and
// LoadPicturePixels either load what the file holds at the picture's place (the DAC takes the
// palette block's low six bits, entry 255 black) or stop with run-time error 100 when the file
// ends before the block.
#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "fuzz_machine.h"
#include "fuzz_support.h"
#include "graphics/picture_archive.h"

using namespace tipsnake;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8 * kPictureBytes + 16) return -1;
  auto& folder = fuzzing::Scratch();
  folder.Write(kPictureArchiveName, data, size);
  HeadlessHost host;
  Machine& machine = fuzzing::FreshMachine(host, folder.path());
  PictureBuffers pictures;
  AllocWorkPicture(machine, pictures);
  for (std::uint16_t n = 0; n < 8; ++n) {
    SelectPicture(pictures, n);
    const std::size_t offset = std::size_t{n} * kPictureBytes;
    FUZZ_REQUIRE(pictures.PictureOffset == offset);
    try {
      LoadPicturePalette(machine, pictures, kPictureArchiveName);
      FUZZ_REQUIRE(size >= offset + kPicturePaletteBytesRead);
      const DacPalette& dac = machine.vga().Dac();
      for (std::size_t i = 0; i < 255; ++i) {
        FUZZ_REQUIRE(dac[i] == (DacEntry{static_cast<std::uint8_t>(data[offset + 3 * i] & 63),
                                          static_cast<std::uint8_t>(data[offset + 3 * i + 1] & 63),
                                          static_cast<std::uint8_t>(data[offset + 3 * i + 2] & 63)}));
      }
      FUZZ_REQUIRE(dac[255] == (DacEntry{0, 0, 0}));
    } catch (const RunTimeError& e) {
      FUZZ_REQUIRE(e.code == kErrorDiskReadError && e.location == "LoadPicturePalette");
      FUZZ_REQUIRE(size < offset + kPicturePaletteBytesRead);
    }
    try {
      LoadPicturePixels(machine, pictures, kPictureArchiveName);
      FUZZ_REQUIRE(size >= offset + kPictureBytes);
      const auto pixels = machine.Bytes(pictures.WorkPicture).first(kPicturePixelBytes);
      FUZZ_REQUIRE(std::equal(pixels.begin(), pixels.end(), data + offset + kPicturePaletteBytes));
    } catch (const RunTimeError& e) {
      FUZZ_REQUIRE(e.code == kErrorDiskReadError && e.location == "LoadPicturePixels");
      FUZZ_REQUIRE(size < offset + kPictureBytes);
    }
  }
  FreeWorkPicture(machine, pictures);
  return 0;
}
