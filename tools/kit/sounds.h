#pragma once
#include <array>
#include <vector>

#include "data_set.h"

namespace tipsnake::kit {

// The six sound effects, synthesized (slot 1 at index 0): unsigned 8-bit mono for 12500 Hz,
// each of its slot's exact length, starting and ending at the midpoint 128.
std::array<Bytes, kSoundSlotCount> BuildSounds();

// A sound as real samples (about -1..1) before it becomes bytes.
using Signal = std::vector<double>;
// Scales the signal so that its loudest sample is `peak` (of 1.0 = full scale), fades its ends
// so the first and last samples are silent, and turns it into unsigned bytes around 128.
Bytes SignalToBytes(Signal signal, double peak);

}  // namespace tipsnake::kit
