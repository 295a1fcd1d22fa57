#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitor/frame_damage.h"
#include "monitor/frame_pixels.h"
#include "monitor/scale_modes.h"
#include "pc/vga.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace tipsnake {

// How a frame reaches the window. With a graphics processor, SDL's renderer scales a texture
// (the picture pre-scaled by whole numbers) smoothly to the window. Without one, OpenGL would
// run on the processor through a software rasterizer at many times the cost, so the picture is
// scaled by our own code straight into the window's surface instead.
enum class PresentPath { kTexture, kSurface };
const char* NameOf(PresentPath path);

// How the window starts: its size (0: the default, the largest 4:3 of 960 by 720 that fits the
// screen), where (centred when not given, or when no screen shows that place), whether in full
// screen, and how the picture fills it.
struct WindowStart {
  int width = 0, height = 0;
  struct Position {
    int x = 0, y = 0;
  };
  std::optional<Position> position;
  bool fullScreen = false;
  ScaleMode scale = ScaleMode::kAspect;
};

// The window that shows the VGA's picture, mode 0x13's 320 by 200 or the text mode's 720 by 400:
// titled "Tipsnake 2.2", resizable, the picture in 4:3 with black bars, Alt+Enter for the full
// screen.
class SdlWindow {
 public:
  // Starts SDL's video and opens the window; null (and a reason) when there is no display.
  // `path` forces a way of presenting; otherwise it is chosen by what the machine has.
  static std::unique_ptr<SdlWindow> Open(std::string* error, std::optional<PresentPath> path = std::nullopt,
                                         WindowStart start = {});
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows the picture (size.width * size.height palette indexes, row by row) through the DAC. A
  // picture of another size than the one before is laid out anew in the same window; one
  // larger than the text mode's or empty is not shown.
  void Present(const std::uint8_t* picture, PictureSize size, const DacPalette& dac);
  // Shows a picture of mode 0x13 (64000 palette indexes).
  void Present(const std::uint8_t* picture, const DacPalette& dac) { Present(picture, kGraphicsPicture, dac); }
  // The window changed size or was uncovered: the next Present lays the picture out again.
  void SizeChanged();
  void ToggleFullScreen();
  bool FullScreen() const;
  // How the picture fills the window; the next Present lays it out anew.
  void SetScaleMode(ScaleMode mode);
  ScaleMode Scale() const { return scale_; }
  // The window's size (as SDL's window events give it) and the place of its frame on the
  // desktop (where a window opened at that place goes); in full screen, the size it has in a
  // window (as opened) and no place.
  struct Placement {
    int width = 0, height = 0;
    std::optional<WindowStart::Position> place;
  };
  Placement CurrentPlacement() const;
  // A frame whose changed areas cover more than `share` of the picture is drawn and uploaded
  // whole; below that only the areas are. 0 draws every changed frame whole.
  void SetWholeFrameShare(double share) { wholeFrameShare_ = share; }
  // The share a window starts with: past it, drawing area by area costs as much as the whole
  // frame or more (tipsnake-bench-present-damage measures where the two meet).
  static constexpr double kWholeFrameShare = 0.6;
  std::uint32_t Id() const { return id_; }
  // The socket of the X display connection the window's events come on; -1 on another driver.
  int EventSocket() const { return eventSocket_; }
  PresentPath Path() const { return path_; }
  // Where the last present put the picture in the window (the bars left out).
  ScreenRect PictureArea() const { return destination_; }
  // The title with a note after it ("Tipsnake 2.2 - note"); an empty note gives the title back.
  void SetTitleNote(const std::string& note);

 private:
  SdlWindow() = default;
  bool CreateWindow(std::string* error);
  void FitFrameOnScreen(const SDL_Rect& usable, int& width, int& height);
  WindowStart start_;
  void DestroyWindow();
  bool StartTexturePath(std::string* error);
  void PresentThroughTexture(const std::uint8_t* picture, const XrgbPalette& palette);
  void PresentThroughSurface(const std::uint8_t* picture, const XrgbPalette& palette);

  SDL_Window* window_ = nullptr;
  ScreenRect windowed_;  // the window's place before full screen, kept here when no window manager runs
  int eventSocket_ = -1;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::uint32_t id_ = 0;
  PresentPath path_ = PresentPath::kSurface;
  bool layoutValid_ = false;
  ScaleMode scale_ = ScaleMode::kAspect;
  PictureSize size_ = kGraphicsPicture;  // of the picture the layout is for
  ScreenRect destination_;
  PreScale preScale_;
  int textureWidth_ = 0, textureHeight_ = 0;
  int openedWidth_ = 0, openedHeight_ = 0;  // the size the window was opened with
  ScaleTaps across_, down_;
  std::vector<std::uint32_t> rows_;
  std::vector<std::uint32_t> converted_;  // for a surface whose pixels are not 32-bit XRGB
  // What the window shows now, to find the areas a frame changes; the surface path also needs to
  // know how far each picture pixel reaches in the window through the smooth scaling.
  FrameDamage damage_;
  ScaleReach acrossReach_, downReach_;
  int laidOutWidth_ = 0, laidOutHeight_ = 0;  // the surface or renderer output the layout is for
  double wholeFrameShare_ = kWholeFrameShare;
};

// True when the renderer draws through a software rasterizer (no graphics processor to speak of).
bool RendererIsSoftware(SDL_Renderer* renderer);
// True when the machine shows a graphics device (a DRM render node or an NVIDIA device).
bool MachineHasGraphicsDevice();

}  // namespace tipsnake
