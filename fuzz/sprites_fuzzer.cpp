// zt22spr.dat of any bytes: LoadSprites always loads (it reads a text file: past the end every
// byte is 26), each block holding the file's bytes in order, and shows its progress line.
#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "fuzz_machine.h"
#include "fuzz_support.h"
#include "graphics/sprite_set.h"

using namespace tipsnake;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return -1;
  auto& folder = fuzzing::Scratch();
  folder.Write(kSpriteFileName, data, size);
  HeadlessHost host;
  Machine& machine = fuzzing::FreshMachine(host, folder.path());
  SpriteSet sprites;
  LoadSprites(machine, sprites);
  std::size_t at = 0;
  for (std::size_t b = 0; b < kSpriteBlocks.size(); ++b) {
    FUZZ_REQUIRE(sprites.blocks[b].size() == kSpriteBlocks[b].bytes);
    for (const std::uint8_t pixel : sprites.blocks[b]) {
      FUZZ_REQUIRE(pixel == (at < size ? data[at] : 26));
      ++at;
    }
  }
  FUZZ_REQUIRE(machine.console().RowText(1).rfind("Sprites........OK", 0) == 0);
  return 0;
}
