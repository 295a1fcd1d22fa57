#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/keyboard_buffer.h"

namespace tipsnake {

// The controls of a game controller the game listens to, in the layout of a common pad.
enum class PadButton { kDpadUp, kDpadDown, kDpadLeft, kDpadRight, kA, kB, kStart, kBack, kOther };
enum class PadAxis { kLeftX, kLeftY, kOther };

// A press or a release of one of the pad's keys, as the keyboard's own keys give them: the key
// (numbered apart from the keyboard's physical keys, so the typematic tells them apart) and, for
// a press, what it types.
struct PadKeyChange {
  int physicalKey = 0;
  bool pressed = false;
  Keystroke keystroke;
  bool operator==(const PadKeyChange&) const = default;
};

// The first number of the pad's keys; the keyboard's physical keys are all below it.
inline constexpr int kFirstPadKey = 0x10000;

// The stick counts as pushed past half its travel, and as let go below a third of it, so a
// stick resting near the edge of the dead zone does not chatter; it turns to the other axis once
// that one leads by a tenth of the travel.
inline constexpr int kStickPushed = 16384;
inline constexpr int kStickLetGo = 10923;
inline constexpr int kStickTurnLead = 3277;

// One game controller as keys of the keyboard: the d-pad and the left stick are the arrows (the
// stick one direction at a time: the axis pushed furthest), A and Start are Enter, B and Back are
// Escape. A direction pressed while another is held is the newest key and wins, as on the
// keyboard. Nothing on the pad types a letter.
class GamepadKeys {
 public:
  std::vector<PadKeyChange> Button(PadButton button, bool down);
  // `value` is the axis's position, -32768..32767 (anything beyond is taken as the end).
  std::vector<PadKeyChange> Axis(PadAxis axis, int value);
  // The controller went away: every key it held is released.
  std::vector<PadKeyChange> ReleaseAll();

 private:
  enum Direction { kUp, kDown, kLeft, kRight };
  void SetStick(std::optional<Direction> direction, std::vector<PadKeyChange>& changes);
  std::optional<Direction> StickDirection() const;
  int stickX_ = 0, stickY_ = 0;
  std::optional<Direction> stick_;
  std::uint32_t buttonsDown_ = 0;  // bit per PadButton
};

}  // namespace tipsnake
