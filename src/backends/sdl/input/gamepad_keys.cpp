/*
 * Turns a pad's buttons and left stick into presses and releases of arrow, Enter and Escape keys.
 * Button and Axis compare each report with the state kept from earlier ones and give only the
 * changes, so repeated reports give nothing. The stick's direction depends on the one already
 * held, which makes the order of reports matter. ReleaseAll gives the releases still owed and
 * clears that state.
 */
#include "backends/sdl/input/gamepad_keys.h"

#include <algorithm>
#include <cstdlib>

namespace tipsnake {

namespace {

// In the order of GamepadKeys::Direction, whose values index this table in SetStick.
constexpr Keystroke kArrows[4] = {{0, scan::kUp}, {0, scan::kDown}, {0, scan::kLeft}, {0, scan::kRight}};
constexpr Keystroke kEnter{13, scan::kEnter};
constexpr Keystroke kEscape{27, scan::kEscape};
// The stick's four directions are keys of their own, after the buttons.
constexpr int kFirstStickKey = kFirstPadKey + 16;

std::optional<Keystroke> KeystrokeOf(PadButton button) {
  switch (button) {
    case PadButton::kDpadUp: return kArrows[0];
    case PadButton::kDpadDown: return kArrows[1];
    case PadButton::kDpadLeft: return kArrows[2];
    case PadButton::kDpadRight: return kArrows[3];
    case PadButton::kA: case PadButton::kStart: return kEnter;
    case PadButton::kB: case PadButton::kBack: return kEscape;
    case PadButton::kOther: break;
  }
  return std::nullopt;
}

// Each button has its own number, so A and Start both type Enter but are released separately.
int KeyOf(PadButton button) { return kFirstPadKey + static_cast<int>(button); }

}  // namespace

std::vector<PadKeyChange> GamepadKeys::Button(PadButton button, bool down) {
  const std::optional<Keystroke> keystroke = KeystrokeOf(button);
  if (!keystroke) return {};
  const std::uint32_t bit = 1u << static_cast<int>(button);
  if (((buttonsDown_ & bit) != 0) == down) return {};  // no change (a repeated report)
  buttonsDown_ ^= bit;
  if (down) return {PadKeyChange{KeyOf(button), true, *keystroke}};
  return {PadKeyChange{KeyOf(button), false, {}}};
}

// With right held at 17000, the stick turns down only when the vertical axis passes 17000 + 3277 =
// 20277. With nothing held, an axis must reach 16384, and a tie goes to the horizontal one.
std::optional<GamepadKeys::Direction> GamepadKeys::StickDirection() const {
  const int across = std::abs(stickX_), down = std::abs(stickY_);
  const auto horizontal = stickX_ < 0 ? kLeft : kRight;
  const auto vertical = stickY_ < 0 ? kUp : kDown;
  if (stick_) {
    // Held while it stays past the let-go mark, unless the other axis leads clearly.
    const bool heldAcross = *stick_ == kLeft || *stick_ == kRight;
    const int along = heldAcross ? across : down, other = heldAcross ? down : across;
    const bool sameWay = heldAcross ? horizontal == *stick_ : vertical == *stick_;
    if (sameWay && along >= kStickLetGo && !(other >= kStickPushed && other > along + kStickTurnLead)) return stick_;
  }
  if (std::max(across, down) < kStickPushed) return std::nullopt;
  return across >= down ? horizontal : vertical;
}

void GamepadKeys::SetStick(std::optional<Direction> direction, std::vector<PadKeyChange>& changes) {
  if (direction == stick_) return;
  // The old direction is released before the new one is pressed, so the press is the last change
  // the typematic gets.
  if (stick_) changes.push_back(PadKeyChange{kFirstStickKey + *stick_, false, {}});
  stick_ = direction;
  if (stick_) changes.push_back(PadKeyChange{kFirstStickKey + *stick_, true, kArrows[*stick_]});
}

std::vector<PadKeyChange> GamepadKeys::Axis(PadAxis axis, int value) {
  // SDL's axes reach -32768; beyond +-32767 is the end of the travel either way.
  value = std::clamp(value, -32767, 32767);
  if (axis == PadAxis::kLeftX) {
    stickX_ = value;
  } else if (axis == PadAxis::kLeftY) {
    stickY_ = value;
  } else {
    return {};
  }
  std::vector<PadKeyChange> changes;
  SetStick(StickDirection(), changes);
  return changes;
}

std::vector<PadKeyChange> GamepadKeys::ReleaseAll() {
  std::vector<PadKeyChange> changes;
  for (int b = 0; b < static_cast<int>(PadButton::kOther); ++b) {
    if (buttonsDown_ & (1u << b)) changes.push_back(PadKeyChange{KeyOf(static_cast<PadButton>(b)), false, {}});
  }
  buttonsDown_ = 0;
  // Passes no direction outright, since the axes still hold their last positions here.
  SetStick(std::nullopt, changes);
  stickX_ = stickY_ = 0;
  return changes;
}

}  // namespace tipsnake
