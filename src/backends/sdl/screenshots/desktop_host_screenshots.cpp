// The desktop machine's screenshots: F12 writes the frame the window shows next, the picture in
// its palette and a copy as large as the window shows it, into the pictures folder, on a thread
// of its own; the window's title says where for two seconds.
#include <ctime>
#include <iostream>

#include "backends/sdl/desktop_host.h"
#include "backends/sdl/screenshots/screenshot_files.h"
#include "backends/sdl/screenshots/screenshot_writer.h"
#include "dos/machine.h"

namespace tipsnake {

namespace {

constexpr Ticks kTitleNoteTime = 2 * kTicksPerSecond;

std::string FailureLine(const ScreenshotResult& result) {
  return "tipsnake: the screenshot was not written: " + result.text;
}

}  // namespace

void DesktopHost::AskForScreenshot() {
  screenshotAsked_ = true;
  frame_.Forget();  // the next look at the frame presents it, and the screenshot follows
}

void DesktopHost::TakeScreenshotIfAsked() {
  if (!screenshotAsked_ || !window_) return;
  screenshotAsked_ = false;
  ScreenshotRequest request;
  const ShownFrame::Picture shown = frame_.Shown();
  request.size = shown.size;
  request.picture.assign(shown.pixels, shown.pixels + static_cast<std::size_t>(shown.size.width) * shown.size.height);
  request.dac = machine_->vga().Dac();
  const ScreenRect area = window_->PictureArea();
  request.shownWidth = area.width;
  request.shownHeight = area.height;
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &request.localTime);
  if (!screenshots_) {
    screenshots_ = std::make_unique<ScreenshotWriter>([] { return PicturesFolderOf(PicturesFolderSourcesOfThisProcess()); });
  }
  screenshots_->Queue(std::move(request));
}

void DesktopHost::NoteScreenshotResults() {
  if (!window_) return;
  if (titleNoteUntil_ && Now() >= *titleNoteUntil_) {
    titleNoteUntil_.reset();
    window_->SetTitleNote("");
  }
  if (!screenshots_) return;
  while (std::optional<ScreenshotResult> result = screenshots_->TakeFinished()) {
    if (result->written) {
      window_->SetTitleNote("screenshot " + result->text);
    } else {
      window_->SetTitleNote("the screenshot failed");
      const std::string line = FailureLine(*result);
      // With the console on the terminal a line now would break the drawn console: it is said
      // at the end, once the terminal is itself again.
      if (ConsoleInWindow()) {
        std::cerr << line << std::endl;
      } else {
        screenshotFailures_.push_back(line);
      }
    }
    titleNoteUntil_ = Now() + kTitleNoteTime;
  }
}

void DesktopHost::FinishScreenshots() {
  if (!screenshots_) return;
  for (const ScreenshotResult& result : screenshots_->Finish()) {
    if (!result.written) screenshotFailures_.push_back(FailureLine(result));
  }
  screenshots_.reset();
}

void DesktopHost::SayScreenshotFailures() {
  for (const std::string& line : screenshotFailures_) std::cerr << line << std::endl;
  screenshotFailures_.clear();
}

}  // namespace tipsnake
