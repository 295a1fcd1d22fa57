#include "sound/sound_bank.h"

#include "dos/dos_files.h"
#include "dos/services.h"

namespace tipsnake {

namespace {

constexpr const char* kWho = "LoadSoundBank";

}  // namespace

void LoadSoundBank(Machine& machine, SoundBank& bank) {
  WriteText(machine, "Sound FX");
  BinaryFileReader file(machine.files(), kSoundBankFile, kWho);
  WriteText(machine, ".");
  // Each block lies within one 64 KB page: the DMA controller's page register is set once per
  // transfer and its address counter does not carry into it.
  for (int slot = 1; slot <= kSoundSlots; ++slot) {
    bank.Slot(slot) = machine.heap().AllocateWithinOnePage(kSoundSlotLayouts[static_cast<std::size_t>(slot - 1)].length, kWho);
  }
  WriteText(machine, ".");
  for (const int slot : kSoundFileOrder) {
    file.Seek(kSoundSlotLayouts[static_cast<std::size_t>(slot - 1)].offset);
    file.BlockRead(machine.Bytes(bank.Slot(slot)));
    WriteText(machine, ".");
  }
  file.Close();
  WriteLine(machine, "OK");
}

void FreeSoundBank(Machine& machine, SoundBank& bank) {
  for (int slot = 1; slot <= kSoundSlots; ++slot) machine.heap().Release(bank.Slot(slot));
}

void PlayEffect(Machine& machine, const SoundBlasterDriver& driver, const SoundBank& bank, bool audible, int slot) {
  if (!audible || slot < 1 || slot > kSoundSlots) return;
  const HeapBlock& block = bank.Slot(slot);
  if (!block.Allocated()) return;
  PlaySample(machine, driver, block.Address(), static_cast<std::uint16_t>(block.size), kSoundRate);
}

void PlayItemSound(Machine& machine, const SoundBlasterDriver& driver, const SoundBank& bank, bool audible, ItemKind kind) {
  if (!audible) return;  // and then no random number is drawn
  int slot = 0;
  if (IsDrink(kind)) {
    // 0 plays slot 4; 1, 2 and 3 slot 5; 4 slot 6.
    constexpr int kSlotOfDraw[5] = {4, 5, 5, 5, 6};
    slot = kSlotOfDraw[RandomBelow(machine, 5)];
  } else if (kind == ItemKind::kBurger) {
    slot = 1;
  } else if (kind == ItemKind::kHotDog) {
    slot = 2;
  } else {
    return;
  }
  PlayEffect(machine, driver, bank, audible, slot);
}

}  // namespace tipsnake
