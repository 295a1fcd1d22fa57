#pragma once
#include <cstdint>

namespace tipsnake {

// The three switches of a run. Difficulty and sound are toggled on the options screen; the
// sound card's port is chosen once at start-up.
struct GameSettings {
  static constexpr std::uint8_t kHard = 1, kEasy = 0;
  std::uint8_t Difficulty = kHard;
  std::uint8_t SoundEnabled = 1;
  // 0: no sound; 1..6: a Sound Blaster at base port 0x200 + 16 * choice.
  std::uint8_t SoundPortChoice = 0;
  bool EffectsAudible() const { return SoundPortChoice > 0 && SoundEnabled == 1; }
};

}  // namespace tipsnake
