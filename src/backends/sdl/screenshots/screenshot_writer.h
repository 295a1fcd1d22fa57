#pragma once
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "monitor/present_geometry.h"
#include "pc/vga.h"

namespace tipsnake {

// What the window showed when the player asked for a screenshot: the picture's palette indexes
// and the DAC, the size it was shown at, and when.
struct ScreenshotRequest {
  std::vector<std::uint8_t> picture;  // size.width * size.height palette indexes
  PictureSize size = kGraphicsPicture;
  DacPalette dac{};
  int shownWidth = 0, shownHeight = 0;  // of the picture in the window, bars left out
  std::tm localTime{};
};

struct ScreenshotResult {
  bool written = false;
  std::string text;  // the picture's file name, or why nothing was written
};

// Writes one screenshot into `folder` (made when missing): the picture in its palette as an
// indexed PNG (the DAC's 6-bit values widened to 8 bits as the window shows them) and a copy as
// large as the window shows it, sharply scaled as the window does, as an RGB PNG. Never replaces
// a file. A missing folder (nullopt) or one that cannot be made, or a file that cannot be
// written, is a result that says so.
ScreenshotResult WriteScreenshot(const ScreenshotRequest& request, const std::optional<std::filesystem::path>& folder);

// Writes screenshots on a thread of its own, so the game's ticks never wait for the files: the
// window hands over a copy of its frame and later hears how it went.
class ScreenshotWriter {
 public:
  // Where the screenshots go, asked anew for each (on the writer's thread).
  using FolderFinder = std::function<std::optional<std::filesystem::path>()>;
  explicit ScreenshotWriter(FolderFinder findFolder);
  // Writes what is still queued, then ends the thread.
  ~ScreenshotWriter();
  // The same, giving the results not taken yet.
  std::vector<ScreenshotResult> Finish();
  ScreenshotWriter(const ScreenshotWriter&) = delete;
  ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

  void Queue(ScreenshotRequest request);
  // The result of a screenshot written since the last call, oldest first; nullopt when none.
  std::optional<ScreenshotResult> TakeFinished();
  // True while a screenshot is queued, being written, or its result not taken yet.
  bool Busy();

 private:
  void Work();
  FolderFinder findFolder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<ScreenshotRequest> queued_;
  std::deque<ScreenshotResult> finished_;
  bool ending_ = false;
  bool writing_ = false;
  std::thread thread_;  // started with the first screenshot
};

}  // namespace tipsnake
