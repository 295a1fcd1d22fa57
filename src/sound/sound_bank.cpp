#include "sound/sound_bank.h"

#include "platform/dos_files.h"
#include "platform/services.h"

namespace tipsnake {

namespace {

constexpr const char* kWho = "LoadSoundBank";

}  // namespace

void LoadSoundBank(Pc& pc, SoundBank& bank) {
  WriteText(pc, "Sound FX");
  BinaryFileReader file(pc.files(), kSoundBankFile, kWho);
  WriteText(pc, ".");
  // Each block lies within one 64 KB page: the DMA controller's page register is set once per
  // transfer and its address counter does not carry into it.
  for (int slot = 1; slot <= kSoundSlots; ++slot) {
    bank.Slot(slot) = pc.heap().AllocateWithinOnePage(kSoundSlotLayouts[static_cast<std::size_t>(slot - 1)].length, kWho);
  }
  WriteText(pc, ".");
  for (const int slot : kSoundFileOrder) {
    file.Seek(kSoundSlotLayouts[static_cast<std::size_t>(slot - 1)].offset);
    file.BlockRead(pc.Bytes(bank.Slot(slot)));
    WriteText(pc, ".");
  }
  file.Close();
  WriteLine(pc, "OK");
}

void FreeSoundBank(Pc& pc, SoundBank& bank) {
  for (int slot = 1; slot <= kSoundSlots; ++slot) pc.heap().Release(bank.Slot(slot));
}

void PlayEffect(Pc& pc, const SoundBlasterDriver& driver, const SoundBank& bank, const GameSettings& settings,
                int slot) {
  if (!settings.EffectsAudible() || slot < 1 || slot > kSoundSlots) return;
  const HeapBlock& block = bank.Slot(slot);
  if (!block.Allocated()) return;
  PlaySample(pc, driver, block.Address(), static_cast<std::uint16_t>(block.size), kSoundRate);
}

void PlayItemSound(Pc& pc, const SoundBlasterDriver& driver, const SoundBank& bank, const GameSettings& settings,
                   int kind) {
  if (!settings.EffectsAudible()) return;  // and then no random number is drawn
  int slot = 0;
  if (kind >= 1 && kind <= 5) {
    // 0 plays slot 4; 1, 2 and 3 slot 5; 4 slot 6.
    constexpr int kSlotOfDraw[5] = {4, 5, 5, 5, 6};
    slot = kSlotOfDraw[RandomBelow(pc, 5)];
  } else if (kind == 6) {
    slot = 1;
  } else if (kind == 7) {
    slot = 2;
  } else {
    return;
  }
  PlayEffect(pc, driver, bank, settings, slot);
}

}  // namespace tipsnake
