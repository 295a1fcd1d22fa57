// ZUVURI.SFX of any size and bytes, on a heap the input may have filled first: LoadSoundBank
// either loads the six slots from their places in the file, or stops with run-time error 100
// (the file is too short) or 203 (the heap cannot take the blocks).
#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "fuzz_machine.h"
#include "fuzz_support.h"
#include "sound/sound_bank.h"

using namespace tipsnake;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 70000) return -1;
  // The first byte takes that many 4 KB blocks of the heap before the bank is loaded.
  const int taken = data[0];
  ++data;
  --size;
  auto& folder = fuzzing::Scratch();
  folder.Write(kSoundBankFile, data, size);
  HeadlessHost host;
  Machine& machine = fuzzing::FreshMachine(host, folder.path());
  try {
    for (int i = 0; i < taken; ++i) machine.heap().Allocate(4096, "fuzz");
  } catch (const RunTimeError& e) {
    FUZZ_REQUIRE(e.code == kErrorHeapOverflow);
  }
  SoundBank bank;
  constexpr std::size_t kNeeded = 47533 + 5687;
  try {
    LoadSoundBank(machine, bank);
  } catch (const RunTimeError& e) {
    FUZZ_REQUIRE(e.location == "LoadSoundBank");
    FUZZ_REQUIRE(e.code == kErrorHeapOverflow || (e.code == kErrorDiskReadError && size < kNeeded));
    return 0;
  }
  FUZZ_REQUIRE(size >= kNeeded);
  for (int slot = 1; slot <= kSoundSlots; ++slot) {
    const SoundSlotLayout& layout = kSoundSlotLayouts[static_cast<std::size_t>(slot - 1)];
    const auto bytes = machine.Bytes(bank.Slot(slot));
    FUZZ_REQUIRE(bytes.size() == layout.length);
    FUZZ_REQUIRE(std::equal(bytes.begin(), bytes.end(), data + layout.offset));
  }
  FreeSoundBank(machine, bank);
  return 0;
}
