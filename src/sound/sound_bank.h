#pragma once
#include <array>
#include <cstdint>

#include "dos/heap.h"
#include "dos/item_kind.h"
#include "dos/machine.h"
#include "sound/sound_blaster.h"

namespace tipsnake {

// The six sound effects, 8-bit mono samples for 12500 Hz, all read from ZUVURI.SFX at start-up
// and kept until the exit screen.
inline constexpr int kSoundSlots = 6;
inline constexpr std::uint16_t kSoundRate = 12500;
inline constexpr const char* kSoundBankFile = "ZUVURI.SFX";

struct SoundSlotLayout {
  std::uint32_t length;  // bytes
  std::uint32_t offset;  // where the block starts in ZUVURI.SFX
};
// Slots 1 to 6: 1 the burger, 2 the hot dog, 3 the end of a game, 4 to 6 the drinks.
inline constexpr std::array<SoundSlotLayout, kSoundSlots> kSoundSlotLayouts = {{
    {10384, 11420}, {6347, 21804}, {12238, 28151}, {7144, 40389}, {5687, 47533}, {11420, 0}}};
// The file holds the blocks in this order of slots, back to back, without a header.
inline constexpr std::array<int, kSoundSlots> kSoundFileOrder = {6, 1, 2, 3, 4, 5};

struct SoundBank {
  std::array<HeapBlock, kSoundSlots> blocks;  // slot 1 first
  HeapBlock& Slot(int slot) { return blocks[static_cast<std::size_t>(slot - 1)]; }
  const HeapBlock& Slot(int slot) const { return blocks[static_cast<std::size_t>(slot - 1)]; }
};

// Writes "Sound FX", a full stop after opening the file, one after taking the six blocks and one
// after reading each, then "OK". A missing file is run-time error 2, a short one 100, a full heap
// 203, each after the progress already written.
void LoadSoundBank(Machine& machine, SoundBank& bank);
// Gives the six blocks back, in slot order.
void FreeSoundBank(Machine& machine, SoundBank& bank);

// Plays a slot (1..6) at 12500 Hz when `audible` (a card was chosen and sound is on); returns at
// once.
void PlayEffect(Machine& machine, const SoundBlasterDriver& driver, const SoundBank& bank, bool audible, int slot);
// The effect of an eaten item. The drinks draw a random number for slot 4, 5 or 6
// (1 : 3 : 1), but only when the effect can be heard (`audible`).
void PlayItemSound(Machine& machine, const SoundBlasterDriver& driver, const SoundBank& bank, bool audible, ItemKind kind);

}  // namespace tipsnake
