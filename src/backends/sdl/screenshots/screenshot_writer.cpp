/*
 * Turns a captured frame into two PNG files, on a worker thread that the first Queue starts.
 * Requests wait in queued_, Work writes them one at a time, and the outcomes wait in finished_ for
 * TakeFinished or Finish. The mutex guards both queues and the two flags but not thread_, so Queue
 * and Finish must be called from the same thread. Finish comes last, as ending_ is never reset.
 */
#include "backends/sdl/screenshots/screenshot_writer.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "backends/png/indexed_png.h"
#include "backends/png/rgb_png.h"
#include "backends/sdl/screenshots/screenshot_files.h"
#include "monitor/dac_colours.h"
#include "monitor/frame_pixels.h"

namespace tipsnake {

ScreenshotResult WriteScreenshot(const ScreenshotRequest& request, const std::optional<std::filesystem::path>& folder) {
  if (!folder) return {false, "no home folder to put it in"};
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error || !std::filesystem::is_directory(*folder, error)) {
    return {false, "the folder " + folder->string() + " cannot be made"};
  }
  const std::optional<ScreenshotPaths> paths = NewScreenshotPaths(*folder, request.localTime);
  if (!paths) return {false, "every name for this second is taken in " + folder->string()};

  IndexedImage picture{request.size.width, request.size.height, request.picture, {}};
  // The palette keeps the DAC's order, so the picture's bytes serve as indexes unchanged.
  for (const DacEntry& entry : request.dac) {
    picture.palette.push_back({DacToEightBit(entry.red), DacToEightBit(entry.green), DacToEightBit(entry.blue)});
  }
  std::string why;
  if (!WriteIndexedPng(paths->picture, picture, &why, PngWrite::kNewFile)) return {false, why};

  // A shown size of 0 is raised to 1, so the scaling has at least one pixel to fill.
  RgbImage scaled{std::max(request.shownWidth, 1), std::max(request.shownHeight, 1), {}};
  scaled.pixels.resize(static_cast<std::size_t>(scaled.width) * static_cast<std::size_t>(scaled.height));
  const ScreenRect shown{0, 0, scaled.width, scaled.height};
  const PreScale preScale = PreScaleFor(shown, request.size);
  const ScaleTaps across = SharpScaleTaps(request.size.width, scaled.width, preScale.x);
  const ScaleTaps down = SharpScaleTaps(request.size.height, scaled.height, preScale.y);
  std::vector<std::uint32_t> rows;
  DrawSharpScaled(request.picture.data(), request.size, XrgbOfDac(request.dac), across, down, scaled.pixels.data(),
                  static_cast<std::size_t>(scaled.width), rows);
  if (!WriteRgbPng(paths->scaled, scaled, &why, PngWrite::kNewFile)) return {false, why};
  return {true, paths->picture.filename().string()};
}

ScreenshotWriter::ScreenshotWriter(FolderFinder findFolder) : findFolder_(std::move(findFolder)) {}

ScreenshotWriter::~ScreenshotWriter() { Finish(); }

std::vector<ScreenshotResult> ScreenshotWriter::Finish() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so Work cannot check the flag, miss the change and then sleep through
    // the wake-up.
    ending_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The worker has ended by now, so finished_ can be read without the lock.
  std::vector<ScreenshotResult> results(std::make_move_iterator(finished_.begin()), std::make_move_iterator(finished_.end()));
  finished_.clear();
  return results;
}

void ScreenshotWriter::Queue(ScreenshotRequest request) {
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(request));
  }
  // The request is already queued, so a new thread finds it even if the notification comes before
  // its first wait.
  if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
  wake_.notify_all();
}

std::optional<ScreenshotResult> ScreenshotWriter::TakeFinished() {
  std::lock_guard lock(mutex_);
  if (finished_.empty()) return std::nullopt;
  ScreenshotResult result = std::move(finished_.front());
  finished_.pop_front();
  return result;
}

bool ScreenshotWriter::Busy() {
  std::lock_guard lock(mutex_);
  // A request being written is in neither queue; writing_ covers that gap.
  return writing_ || !queued_.empty() || !finished_.empty();
}

void ScreenshotWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !queued_.empty(); });
    // Testing the queue and not ending_ makes the worker write all that is queued before it ends.
    if (queued_.empty()) return;  // ending, with nothing left to write
    ScreenshotRequest request = std::move(queued_.front());
    queued_.pop_front();
    writing_ = true;
    // Finding the folder and writing the files can take seconds, so the lock is released and the
    // window's calls do not wait.
    lock.unlock();
    ScreenshotResult result = WriteScreenshot(request, findFolder_());
    lock.lock();
    // The flag falls and the result arrives under one lock, so Busy never reports false in
    // between.
    writing_ = false;
    finished_.push_back(std::move(result));
  }
}

}  // namespace tipsnake
