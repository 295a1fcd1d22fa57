#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "pc/clock.h"
#include "settings/desktop_settings.h"

namespace tipsnake {

// Keeps what the player changes of the window in the settings file: its size and place after a
// resize or a move (in a window, not in full screen), full screen after Alt+Enter, the scaling
// mode after F11. What the window merely started with (from the file or the command line) is no
// change, so a run with --window or --scale leaves the stored values as they were. The settings
// the player did not change are written back as the file held them.
//
// A drag gives many moves and resizes, so changes are written once the window has been left
// alone for a moment (the host looks whenever it reads the window's events) and at the end.
// The window's place is looked at only then: a window manager moves a new window by its frame
// after it is shown, and only by then does the place of the frame say where the window is (the
// place a window is opened at is that of its frame). When the file cannot be written the game
// plays on without saving, and says so once.
class WindowSettingsKeeper {
 public:
  static constexpr Ticks kQuietTime = 500 * kTicksPerMillisecond;

  // Keeps nothing (the measuring programs' windows).
  WindowSettingsKeeper() = default;
  // Keeps the changes in `file` (empty: there is no place for it, which is said at the first
  // change), over the settings the file held at the start.
  WindowSettingsKeeper(std::filesystem::path file, DesktopSettings stored);

  // The window as it has just opened: its size, and the place of its frame when known.
  void Opened(int width, int height, std::optional<DesktopSettings::Position> place);
  void Resized(int width, int height, Ticks now);
  // The window was moved (by the player, or by the window manager): its place is looked at when
  // the changes are written.
  void Moved(Ticks now);
  void FullScreenChosen(bool on, Ticks now);
  void ScaleChosen(ScaleMode mode, Ticks now);

  // Something may have changed since the last write.
  bool Pending() const { return pending_; }
  // The window has been quiet long enough since the last change.
  bool Due(Ticks now) const { return pending_ && now >= changedAt_ + kQuietTime; }
  // Writes what changed, with the window's place now (none in full screen, or with the window
  // gone), when the file has not failed before.
  void Write(std::optional<DesktopSettings::Position> placeNow);
  // Once, after a failed write: the line to say; empty otherwise.
  std::string TakeFailure();

  const DesktopSettings& Stored() const { return stored_; }

 private:
  void Changed(Ticks now);

  bool keeping_ = false;
  std::filesystem::path file_;
  DesktopSettings stored_;
  std::optional<DesktopSettings::Size> size_;       // the window's size in a window, as last seen
  std::optional<DesktopSettings::Position> place_;  // and the place of its frame
  bool pending_ = false, moved_ = false, changed_ = false;
  Ticks changedAt_ = 0;
  bool failed_ = false;
  std::string failure_;
};

}  // namespace tipsnake
