// The window: opened on a real display with its class and icon, sized to fit the screen and a
// window manager's frame, its way of presenting chosen by the machine's graphics device; full
// screen, its place, its title.
#include "backends/sdl/window/sdl_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "backends/sdl/window/window_identity.h"
#include "backends/sdl/window/x11_placement.h"

namespace tipsnake {

namespace {

constexpr const char* kTitle = "Tipsnake 2.2";

constexpr int kStartWidth = 960, kStartHeight = 720;  // three window pixels per picture pixel across
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, for glGetString

bool NameSaysSoftware(const char* name) {
  if (!name) return true;
  for (const char* word : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, word)) return true;
  }
  return false;
}

// The renderer lost what its textures held (a graphics device reset): the next frame is drawn
// whole, as only the changed areas would otherwise be uploaded into an empty texture.
int ForgetTextureOnReset(void* window, SDL_Event* event) {
  if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
    static_cast<SdlWindow*>(window)->SizeChanged();
  }
  return 1;
}

// Where the window opens: the place asked for when a screen shows at least a corner of the
// window's size there (a screen that has gone since leaves a window nobody sees), else centred.
SDL_Point StartingPlace(const WindowStart& start, int width, int height) {
  if (start.position) {
    const SDL_Rect asked{start.position->x, start.position->y, width, height};
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
      SDL_Rect bounds{}, shown{};
      if (SDL_GetDisplayUsableBounds(display, &bounds) == 0 && SDL_IntersectRect(&asked, &bounds, &shown) &&
          shown.w >= 64 && shown.h >= 64) {
        return {asked.x, asked.y};
      }
    }
  }
  return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED)};
}

}  // namespace

const char* NameOf(PresentPath path) { return path == PresentPath::kTexture ? "texture" : "surface"; }

bool MachineHasGraphicsDevice() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", error);
}

bool RendererIsSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (!(info.flags & SDL_RENDERER_ACCELERATED)) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;  // Direct3D, Metal, Vulkan: a real device
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return true;
  return NameSaysSoftware(reinterpret_cast<const char*>(getString(kGlRenderer)));
}

std::unique_ptr<SdlWindow> SdlWindow::Open(std::string* error, std::optional<PresentPath> path, WindowStart start) {
  // Our own handlers restore the terminal on Ctrl+C; SDL must not take those signals over.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface is written by our own code; SDL must not put an OpenGL texture behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Unless the user names a video driver, only a real display will do: SDL would otherwise fall
  // back to drawing into memory that nobody sees.
  const bool driverNamed = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driverNamed && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    if (error) *error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  if (!driverNamed) SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
  NameWindowClass();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driverNamed && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = "the display cannot be opened";
    return nullptr;
  }
  std::unique_ptr<SdlWindow> window(new SdlWindow);
  window->start_ = start;
  window->scale_ = start.scale;
  if (!window->CreateWindow(error)) return nullptr;  // the destructor ends SDL's video again
  PresentPath chosen = path.value_or(MachineHasGraphicsDevice() ? PresentPath::kTexture : PresentPath::kSurface);
  std::string textureFailed;
  if (chosen == PresentPath::kTexture) {
    const bool started = window->StartTexturePath(&textureFailed);
    if (!started || (!path && RendererIsSoftware(window->renderer_))) {
      // No usable graphics processor: a fresh plain window, drawn into through its surface.
      window->DestroyWindow();
      if (!window->CreateWindow(error)) return nullptr;
      chosen = PresentPath::kSurface;
    }
  }
  if (chosen == PresentPath::kSurface && !SDL_GetWindowSurface(window->window_)) {
    // A video driver without a window surface of its own (Wayland: SDL would make one only out of
    // a renderer's texture, which we keep off) gives none: its renderer draws the picture then,
    // on the graphics processor or in software. A window never drawn into is never shown.
    const std::string surfaceFailed = SDL_GetError();
    window->DestroyWindow();
    if (!window->CreateWindow(error)) return nullptr;
    if (!window->StartTexturePath(&textureFailed)) {
      if (error) {
        *error = "the " + std::string(driver ? driver : "video") + " driver gives the window no surface (" + surfaceFailed +
                 ") and no renderer (" + textureFailed + ")";
      }
      return nullptr;
    }
    chosen = PresentPath::kTexture;
  }
  window->path_ = chosen;
  return window;
}

bool SdlWindow::CreateWindow(std::string* error) {
  int width = kStartWidth, height = kStartHeight;
  int smallestWidth = kSmallestWindowWidth, smallestHeight = kSmallestWindowHeight;
  SDL_Rect usable{};
  const bool fitted = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  if (start_.width > 0 && start_.height > 0) {
    width = start_.width;  // the size the player asked for, as far as the screen has room
    height = start_.height;
  } else if (fitted) {
    // Smaller screens get the largest 4:3 window that fits.
    const ScreenRect fit = LetterboxOf(std::min(width, usable.w), std::min(height, usable.h));
    width = fit.width;
    height = fit.height;
  }
  if (fitted) {
    // On a screen smaller than the smallest window the window is as small as the screen.
    smallestWidth = std::min(smallestWidth, usable.w);
    smallestHeight = std::min(smallestHeight, usable.h);
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
  }
  width = std::max(width, smallestWidth);
  height = std::max(height, smallestHeight);
  const SDL_Point at = StartingPlace(start_, width, height);
  window_ = SDL_CreateWindow(kTitle, at.x, at.y, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN |
                                 (start_.fullScreen ? static_cast<std::uint32_t>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u));
  if (!window_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, smallestWidth, smallestHeight);
  openedWidth_ = width;
  openedHeight_ = height;
  GiveWindowItsIcon(window_);
  if (fitted && !start_.fullScreen) FitFrameOnScreen(usable, width, height);
  // Where the window goes back to from full screen when no window manager keeps that: centred
  // in the usable part of the screen.
  windowed_ = ScreenRect{0, 0, width, height};
  if (fitted) windowed_ = ScreenRect{usable.x + (usable.w - width) / 2, usable.y + (usable.h - height) / 2, width, height};
  if (start_.fullScreen && !WindowIsManaged(window_)) {
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) == 0) PlaceX11Window(window_, screen);
  }
  id_ = SDL_GetWindowID(window_);
  layoutValid_ = false;
  eventSocket_ = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    eventSocket_ = ConnectionNumber(info.info.x11.display);
  }
#endif
  return true;
}

void SdlWindow::FitFrameOnScreen(const SDL_Rect& usable, int& width, int& height) {
  // A window manager's frame (a title bar, borders) is known once the manager has taken the
  // window in, a few milliseconds after it is shown (longer on a busy machine). It is waited for
  // only where a frame could leave too little room, and from a manager that tells it; then the
  // window takes the largest 4:3 that fits beside it.
  constexpr int kRoomyFrame = 64;
  if (width + kRoomyFrame <= usable.w && height + kRoomyFrame <= usable.h) return;
  if (!WindowManagerTellsFrames(window_)) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  for (const Uint64 until = SDL_GetTicks64() + 2000; SDL_GetTicks64() < until; SDL_Delay(5)) {
    SDL_PumpEvents();  // the frame's size comes as a property of the window
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
    if (top > 0 || left > 0 || bottom > 0 || right > 0) break;
  }
  const int roomWidth = usable.w - left - right, roomHeight = usable.h - top - bottom;
  if (roomWidth <= 0 || roomHeight <= 0 || (width <= roomWidth && height <= roomHeight)) return;
  const ScreenRect fit = LetterboxOf(std::min(width, roomWidth), std::min(height, roomHeight));
  width = fit.width;
  height = fit.height;
  SDL_SetWindowMinimumSize(window_, std::min(width, kSmallestWindowWidth), std::min(height, kSmallestWindowHeight));
  SDL_SetWindowSize(window_, width, height);
  SDL_SetWindowPosition(window_, usable.x + left + (roomWidth - width) / 2, usable.y + top + (roomHeight - height) / 2);
}

void SdlWindow::DestroyWindow() {
  if (renderer_) SDL_DelEventWatch(ForgetTextureOnReset, this);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  layoutValid_ = false;
}

SdlWindow::~SdlWindow() {
  DestroyWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::StartTexturePath(std::string* error) {
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_AddEventWatch(ForgetTextureOnReset, this);
  return true;
}

void SdlWindow::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  const bool managed = WindowIsManaged(window_);
  if (!managed && !full) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  }
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (!managed) {
    // Nobody carries the request out, and SDL now takes the window for the screen's size (or for
    // its own size again): the window is given the whole screen, or its place back, here.
    SDL_Rect place{windowed_.x, windowed_.y, windowed_.width, windowed_.height};
    if (!full) SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &place);
    PlaceX11Window(window_, place);
  }
  layoutValid_ = false;
}

bool SdlWindow::FullScreen() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

SdlWindow::Placement SdlWindow::CurrentPlacement() const {
  if (FullScreen()) return Placement{openedWidth_, openedHeight_, std::nullopt};
  Placement placement;
  WindowStart::Position place;
  SDL_GetWindowSize(window_, &placement.width, &placement.height);
  SDL_GetWindowPosition(window_, &place.x, &place.y);
  int top = 0, left = 0;  // the window manager's frame; none without one
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) place.x -= left, place.y -= top;
  placement.place = place;
  return placement;
}


void SdlWindow::SetTitleNote(const std::string& note) {
  if (!window_) return;
  SDL_SetWindowTitle(window_, note.empty() ? kTitle : (std::string(kTitle) + " - " + note).c_str());
}

}  // namespace tipsnake
