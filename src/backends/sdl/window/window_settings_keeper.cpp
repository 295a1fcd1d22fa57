/*
 * Events only note what changed and when; the file is written in Write alone, which the caller
 * times by Pending and Due. The last seen size and place are held apart from the settings to be
 * stored, so a repeated size or an unchanged place alone causes no write.
 */
#include "backends/sdl/window/window_settings_keeper.h"

#include <utility>

#include "settings/settings_file.h"

namespace tipsnake {

WindowSettingsKeeper::WindowSettingsKeeper(std::filesystem::path file, DesktopSettings stored)
    : keeping_(true), file_(std::move(file)), stored_(stored) {}

void WindowSettingsKeeper::Opened(int width, int height, std::optional<DesktopSettings::Position> place) {
  size_ = DesktopSettings::Size{width, height};
  place_ = place;
}

void WindowSettingsKeeper::Resized(int width, int height, Ticks now) {
  const DesktopSettings::Size size{width, height};
  if (size_ == size) return;  // told again, or back from full screen
  size_ = size;
  stored_.window = size;
  Changed(now);
}

void WindowSettingsKeeper::Moved(Ticks now) {
  moved_ = true;
  pending_ = true;
  changedAt_ = now;
}

void WindowSettingsKeeper::FullScreenChosen(bool on, Ticks now) {
  stored_.fullscreen = on;
  Changed(now);
}

void WindowSettingsKeeper::ScaleChosen(ScaleMode mode, Ticks now) {
  stored_.scale = mode;
  Changed(now);
}

void WindowSettingsKeeper::Changed(Ticks now) {
  changed_ = true;
  pending_ = true;
  changedAt_ = now;
}

void WindowSettingsKeeper::Write(std::optional<DesktopSettings::Position> placeNow) {
  // A window dragged away from 100,50 and back equals place_, so the move alone writes nothing;
  // without a place now, the stored one stays.
  if (moved_ && placeNow && placeNow != place_) {
    place_ = placeNow;
    stored_.position = placeNow;
    changed_ = true;
  }
  moved_ = pending_ = false;
  // The exchange comes first, so the flag is cleared even when nothing is kept.
  if (!std::exchange(changed_, false) || !keeping_ || failed_) return;  // a failure is said once
  std::string error;
  if (!WriteSettingsFile(file_, stored_, &error)) {
    failed_ = true;
    failure_ = "the window's settings are not kept: " + error;
  }
}

std::string WindowSettingsKeeper::TakeFailure() { return std::exchange(failure_, {}); }

}  // namespace tipsnake
