/*
 * Opens a window and shows the game's 256-colour picture in it, enlarged and centred between black
 * bars. Open picks one of two ways to draw: a streaming texture scaled by the graphics processor,
 * or the window's own surface, filled by the processor row by row. Both work out their layout
 * lazily: a new window, a size change or a full-screen switch clears layoutValid_, and the next
 * Present measures the window again. The surface path also remembers the picture and palette last
 * shown, so that it redraws just the rows that look different.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tipsnake {

namespace {

constexpr int kStartWidth = 960, kStartHeight = 720;  // three window pixels per picture pixel across
constexpr int kSmallestWidth = 320, kSmallestHeight = 240;
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, for glGetString

// Looks for the word anywhere in the name, since drivers add details such as a version around it.
// No name at all counts as software.
bool NameSaysSoftware(const char* name) {
  if (!name) return true;
  for (const char* word : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, word)) return true;
  }
  return false;
}

constexpr std::size_t kPictureBytes = static_cast<std::size_t>(kPictureWidth) * kPictureHeight;

// Which of the 256 colours one picture row uses, as a 256-bit set.
std::array<std::uint64_t, 4> ColoursOfRow(const std::uint8_t* row) {
  std::array<std::uint64_t, 4> used{};
  // Dividing by 64 picks the word and the remainder picks the bit: colour 200 sets bit 8 of word
  // 3.
  for (int x = 0; x < kPictureWidth; ++x) used[row[x] / 64] |= std::uint64_t{1} << (row[x] % 64);
  return used;
}

}  // namespace

const char* NameOf(PresentPath path) { return path == PresentPath::kTexture ? "texture" : "surface"; }

bool MachineHasGraphicsDevice() {
  std::error_code error;
  // With an error code passed in, a missing /dev/dri gives an empty loop instead of an exception,
  // and the search goes on to the NVIDIA device. A device found here is a first hint; Open still
  // asks the renderer what it draws with.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", error);
}

// Whatever cannot be found out counts as software, so that Open falls back to the surface path.
// The OpenGL query needs a current context, which is why this is called after the renderer has
// been created.
bool RendererIsSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (!(info.flags & SDL_RENDERER_ACCELERATED)) return true;
  // Comparing six characters lets "opengles2" through to the name check as well as "opengl".
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;  // Direct3D, Metal, Vulkan: a real device
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return true;
  return NameSaysSoftware(reinterpret_cast<const char*>(getString(kGlRenderer)));
}

std::unique_ptr<SdlWindow> SdlWindow::Open(std::string* error, std::optional<PresentPath> path) {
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
  // SDL reads the hints when video starts, so they are set before SDL_InitSubSystem. In the list
  // the first driver that works is taken: Wayland, then X11.
  if (!driverNamed) SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // These two drivers start without a display, so a successful start proves nothing yet. No
  // SdlWindow exists at this point, hence the explicit SDL_QuitSubSystem.
  if (!driverNamed && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = "the display cannot be opened";
    return nullptr;
  }
  // From here on the object owns SDL's video, and each early return ends it through the
  // destructor.
  std::unique_ptr<SdlWindow> window(new SdlWindow);
  if (!window->CreateWindow(error)) return nullptr;  // the destructor ends SDL's video again
  PresentPath chosen = path.value_or(MachineHasGraphicsDevice() ? PresentPath::kTexture : PresentPath::kSurface);
  if (chosen == PresentPath::kTexture) {
    std::string reason;
    // A path the caller asked for is kept even on a software renderer; it gives way only when the
    // renderer cannot be created. Without a request, a software renderer leads to the surface path
    // too.
    if (!window->StartTexturePath(&reason) || (!path && RendererIsSoftware(window->renderer_))) {
      // No usable graphics processor: a fresh plain window, drawn into through its surface.
      window->DestroyWindow();
      if (!window->CreateWindow(error)) return nullptr;
      chosen = PresentPath::kSurface;
    }
  }
  window->path_ = chosen;
  return window;
}

bool SdlWindow::CreateWindow(std::string* error) {
  int width = kStartWidth, height = kStartHeight;
  SDL_Rect usable{};
  // The usable bounds leave out panels and docks. With 1280 by 680 usable, the limits are 960 by
  // 680 and the window becomes about 906 by 680. If the bounds are unknown, the start size stands.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Smaller screens get the largest 4:3 window that fits.
    const ScreenRect fit = LetterboxOf(std::min(width, usable.w), std::min(height, usable.h));
    // The smallest size wins over the fit, so on a tiny screen the window may be larger than the
    // usable area.
    width = std::max(fit.width, kSmallestWidth);
    height = std::max(fit.height, kSmallestHeight);
  }
  window_ = SDL_CreateWindow("Tipsnake 2.2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kSmallestWidth, kSmallestHeight);
  id_ = SDL_GetWindowID(window_);
  layoutValid_ = false;
  return true;
}

void SdlWindow::DestroyWindow() {
  // The order matters: destroying a renderer also frees its textures, so a texture destroyed
  // afterwards would be freed twice. The pointers are cleared below because Open may call this
  // before the destructor does.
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
  // The index -1 takes the first render driver that offers acceleration. The texture is not made
  // here, as its size depends on the layout found at the first Present.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  return true;
}

void SdlWindow::SizeChanged() { layoutValid_ = false; }

void SdlWindow::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  // Desktop full screen keeps the display's resolution and just resizes the window, so the picture
  // has to be laid out anew.
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  layoutValid_ = false;
}

// The picture must hold kPictureWidth times kPictureHeight colour numbers, row after row. The
// palette is converted once a frame for either path.
void SdlWindow::Present(const std::uint8_t* picture, const DacPalette& dac) {
  const XrgbPalette palette = XrgbOfDac(dac);
  if (path_ == PresentPath::kTexture) {
    PresentThroughTexture(picture, palette);
  } else {
    PresentThroughSurface(picture, palette);
  }
}

void SdlWindow::PresentThroughTexture(const std::uint8_t* picture, const XrgbPalette& palette) {
  if (!layoutValid_) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    destination_ = LetterboxOf(width, height);
    const PreScale preScale = PreScaleFor(destination_);
    // The texture's size depends on the pre-scale factors alone, so a resize that leaves them
    // unchanged keeps the texture and moves only the destination.
    if (!texture_ || preScale != preScale_) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   kPictureWidth * preScale.x, kPictureHeight * preScale.y);
      // layoutValid_ is still false here, so the next frame tries again.
      if (!texture_) return;
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
      preScale_ = preScale;
    }
    layoutValid_ = true;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  // Locking does not hand back the old pixels, so the whole texture is written each time. The
  // pitch is in bytes, and the division by 4 turns it into pixels.
  DrawPreScaled(picture, palette, preScale_, static_cast<std::uint32_t*>(pixels), static_cast<std::size_t>(pitch) / 4);
  SDL_UnlockTexture(texture_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // The back buffer's contents are undefined after a present, so the bars are painted again on
  // every frame.
  SDL_RenderClear(renderer_);
  const SDL_Rect target{destination_.x, destination_.y, destination_.width, destination_.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::PresentThroughSurface(const std::uint8_t* picture, const XrgbPalette& palette) {
  // Fetched anew for each frame, because a resize makes the earlier surface invalid.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  bool wholeWindow = false;
  if (!layoutValid_) {
    destination_ = LetterboxOf(surface->w, surface->h);
    preScale_ = PreScaleFor(destination_);
    // The taps say which picture columns and rows feed each destination pixel. They depend on the
    // layout alone and are kept until it changes.
    across_ = SharpScaleTaps(kPictureWidth, destination_.width, preScale_.x);
    down_ = SharpScaleTaps(kPictureHeight, destination_.height, preScale_.y);
    SDL_FillRect(surface, nullptr, 0);  // the bars
    // An empty remembered picture makes the code below treat every row as changed, which the
    // freshly cleared surface needs.
    shownPicture_.clear();
    layoutValid_ = wholeWindow = true;
  }
  if (destination_.width <= 0 || destination_.height <= 0) return;

  // The picture rows that look different from what the window shows: a game tick changes a few
  // pixels and the colours of its trail, so most of the window stays as it is.
  std::array<bool, kPictureHeight> rowChanged{};
  if (shownPicture_.empty()) {
    shownPicture_.assign(picture, picture + kPictureBytes);
    for (std::size_t y = 0; y < kPictureHeight; ++y) coloursOfRow_[y] = ColoursOfRow(picture + y * kPictureWidth);
    rowChanged.fill(true);
  } else {
    std::array<std::uint64_t, 4> changedColours{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
      // Collects the changed colours in the same 256-bit form as coloursOfRow_, so a row can be
      // tested with four ANDs.
      if (palette[i] != shownPalette_[i]) changedColours[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    for (std::size_t y = 0; y < kPictureHeight; ++y) {
      const std::uint8_t* source = picture + y * kPictureWidth;
      std::uint8_t* shown = shownPicture_.data() + y * kPictureWidth;
      if (std::memcmp(source, shown, kPictureWidth) != 0) {
        std::memcpy(shown, source, kPictureWidth);
        coloursOfRow_[y] = ColoursOfRow(source);
        rowChanged[y] = true;
      } else {
        const std::array<std::uint64_t, 4>& used = coloursOfRow_[y];
        // The pixels are the same, but the row still looks different if it uses a colour whose
        // palette entry changed.
        rowChanged[y] = ((used[0] & changedColours[0]) | (used[1] & changedColours[1]) |
                         (used[2] & changedColours[2]) | (used[3] & changedColours[3])) != 0;
      }
    }
  }
  shownPalette_ = palette;
  // The destination rows made from changed picture rows, as up to kMostBands bands; bands less
  // than kJoinGap rows apart are drawn as one.
  constexpr int kMostBands = 16, kJoinGap = 8;
  std::array<SDL_Rect, kMostBands> bands{};
  int bandCount = 0;
  for (int y = 0; y < destination_.height; ++y) {
    const std::size_t s = down_.first[static_cast<std::size_t>(y)];
    // A destination row blends picture rows s and s + 1. With weight 0 the second has no part, and
    // its entry is not read.
    const bool changed = rowChanged[s] || (down_.weight[static_cast<std::size_t>(y)] != 0 && rowChanged[s + 1]);
    if (!changed) continue;
    SDL_Rect* last = bandCount > 0 ? &bands[static_cast<std::size_t>(bandCount - 1)] : nullptr;
    // A band over rows 10 to 12 has its end at 13: a change in row 20 is 7 away and joins it, one
    // in row 21 is 8 away and starts a new band. Once all 16 bands are in use, the last one grows
    // to take in every later change.
    if (last && (y - (last->y + last->h) < kJoinGap || bandCount == kMostBands)) {
      last->h = y + 1 - last->y;
    } else {
      bands[static_cast<std::size_t>(bandCount++)] = SDL_Rect{0, y, destination_.width, 1};
    }
  }
  if (bandCount == 0) return;  // only colours that no pixel shows have changed

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    shownPicture_.clear();  // nothing was drawn: the next frame is drawn whole
    return;
  }
  // Points at the top left pixel of the picture area, so the band rows, counted from the top of
  // that area, can be used as they are.
  auto* origin = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(destination_.y) * surface->pitch +
                 static_cast<std::size_t>(destination_.x) * surface->format->BytesPerPixel;
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
  if (!direct) {
    // Sized for the whole picture area, so a row has the same number in the buffer as in the
    // destination, whichever bands are drawn.
    converted_.resize(static_cast<std::size_t>(destination_.width) * static_cast<std::size_t>(destination_.height));
  }
  for (int i = 0; i < bandCount; ++i) {
    SDL_Rect& band = bands[static_cast<std::size_t>(i)];
    const auto first = static_cast<std::size_t>(band.y), end = static_cast<std::size_t>(band.y + band.h);
    if (direct) {
      DrawSharpScaledRows(picture, palette, across_, down_, reinterpret_cast<std::uint32_t*>(origin),
                          static_cast<std::size_t>(surface->pitch) / 4, rows_, first, end);
    } else {
      const auto width = static_cast<std::size_t>(destination_.width);
      DrawSharpScaledRows(picture, palette, across_, down_, converted_.data(), width, rows_, first, end);
      const std::size_t pitch = static_cast<std::size_t>(surface->pitch);
      SDL_ConvertPixels(destination_.width, band.h, SDL_PIXELFORMAT_RGB888, converted_.data() + first * width,
                        destination_.width * 4, surface->format->format, origin + first * pitch, surface->pitch);
    }
    // The bands were relative to the picture area until now; SDL wants window coordinates for the
    // update. This comes after the drawing, which needs the old values.
    band.x = destination_.x;
    band.y += destination_.y;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // After a new layout the bars were cleared too, and they lie outside the bands.
  if (wholeWindow) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, bands.data(), bandCount);
  }
}

}  // namespace tipsnake
