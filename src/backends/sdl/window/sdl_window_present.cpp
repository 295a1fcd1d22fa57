// The window's presents: the frame drawn into the window, through a texture that the renderer
// scales, or straight into the window's surface; only the areas that changed where that is cheaper.
#include "backends/sdl/window/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <vector>

namespace tipsnake {

void SdlWindow::SizeChanged() { layoutValid_ = false; }

void SdlWindow::SetScaleMode(ScaleMode mode) {
  scale_ = mode;
  layoutValid_ = false;
}

void SdlWindow::Present(const std::uint8_t* picture, PictureSize size, const DacPalette& dac) {
  if (size.width <= 0 || size.height <= 0 || size.width > kTextModePicture.width ||
      size.height > kTextModePicture.height) {
    return;
  }
  if (size != size_) {  // another place in the window, other taps, another texture, another damage
    size_ = size;
    layoutValid_ = false;
  }
  const XrgbPalette palette = XrgbOfDac(dac);
  if (path_ == PresentPath::kTexture) {
    PresentThroughTexture(picture, palette);
  } else {
    PresentThroughSurface(picture, palette);
  }
}

void SdlWindow::PresentThroughTexture(const std::uint8_t* picture, const XrgbPalette& palette) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (!layoutValid_ || width != laidOutWidth_ || height != laidOutHeight_) {
    destination_ = PictureRectOf(scale_, width, height, size_);
    preScale_ = PreScaleFor(destination_, size_);
    const int textureWidth = size_.width * preScale_.x, textureHeight = size_.height * preScale_.y;
    if (!texture_ || textureWidth != textureWidth_ || textureHeight != textureHeight_) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, textureWidth,
                                   textureHeight);
      if (!texture_) return;
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
      textureWidth_ = textureWidth;
      textureHeight_ = textureHeight;
    }
    laidOutWidth_ = width;
    laidOutHeight_ = height;
    damage_.Forget();
    layoutValid_ = true;
  }
  // The texture holds the picture pre-scaled without filtering, so a changed picture area is a
  // texture area of whole pre-scaled pixels; the renderer's smooth scaling reads the texture whole.
  const std::vector<ScreenRect>& areas = damage_.Update(picture, size_, palette);
  if (areas.empty()) return;  // only colours that no pixel shows have changed
  long changed = 0;
  for (const ScreenRect& area : areas) changed += static_cast<long>(area.width) * area.height;
  void* pixels = nullptr;
  int pitch = 0;
  if (static_cast<double>(changed) > wholeFrameShare_ * size_.width * size_.height) {
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return damage_.Forget();
    DrawPreScaled(picture, size_, palette, preScale_, static_cast<std::uint32_t*>(pixels),
                  static_cast<std::size_t>(pitch) / 4);
    SDL_UnlockTexture(texture_);
  } else {
    for (const ScreenRect& area : areas) {
      const SDL_Rect part{area.x * preScale_.x, area.y * preScale_.y, area.width * preScale_.x,
                          area.height * preScale_.y};
      if (SDL_LockTexture(texture_, &part, &pixels, &pitch) != 0) return damage_.Forget();
      DrawPreScaledRect(picture, size_, palette, preScale_, area, static_cast<std::uint32_t*>(pixels),
                        static_cast<std::size_t>(pitch) / 4);
      SDL_UnlockTexture(texture_);
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect target{destination_.x, destination_.y, destination_.width, destination_.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::PresentThroughSurface(const std::uint8_t* picture, const XrgbPalette& palette) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  bool wholeWindow = false;
  // A new size is laid out even before its event arrives: the surface is already the new one.
  if (!layoutValid_ || surface->w != laidOutWidth_ || surface->h != laidOutHeight_) {
    destination_ = PictureRectOf(scale_, surface->w, surface->h, size_);
    preScale_ = PreScaleFor(destination_, size_);
    across_ = SharpScaleTaps(size_.width, destination_.width, preScale_.x);
    down_ = SharpScaleTaps(size_.height, destination_.height, preScale_.y);
    acrossReach_ = ReachOf(across_, size_.width);
    downReach_ = ReachOf(down_, size_.height);
    laidOutWidth_ = surface->w;
    laidOutHeight_ = surface->h;
    SDL_FillRect(surface, nullptr, 0);  // the bars
    damage_.Forget();
    layoutValid_ = wholeWindow = true;
  }
  if (destination_.width <= 0 || destination_.height <= 0) return;

  // The window areas that show the changed picture areas: each grown by the reach of the smooth
  // scaling (a picture pixel tints the window pixels blended with it), within the picture's place.
  const std::vector<ScreenRect>& areas = damage_.Update(picture, size_, palette);
  if (areas.empty()) return;  // only colours that no pixel shows have changed
  std::array<SDL_Rect, FrameDamage::kMostAreas> parts{};
  int partCount = 0;
  long drawn = 0;
  for (const ScreenRect& area : areas) {
    const ScreenRect d = DestinationOf(area, acrossReach_, downReach_);
    const int left = std::max(d.x, 0), top = std::max(d.y, 0);
    const int right = std::min(d.x + d.width, destination_.width), bottom = std::min(d.y + d.height, destination_.height);
    if (left >= right || top >= bottom) continue;
    parts[static_cast<std::size_t>(partCount++)] = SDL_Rect{left, top, right - left, bottom - top};
    drawn += static_cast<long>(right - left) * (bottom - top);
  }
  if (partCount == 0) return;
  const bool whole = wholeWindow || static_cast<double>(drawn) > wholeFrameShare_ * destination_.width *
                                                                    static_cast<double>(destination_.height);
  if (whole) {
    partCount = 1;
    parts[0] = SDL_Rect{0, 0, destination_.width, destination_.height};
  }

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    damage_.Forget();  // nothing was drawn: the next frame is drawn whole
    return;
  }
  auto* origin = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(destination_.y) * surface->pitch +
                 static_cast<std::size_t>(destination_.x) * surface->format->BytesPerPixel;
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
  if (!direct) {
    converted_.resize(static_cast<std::size_t>(destination_.width) * static_cast<std::size_t>(destination_.height));
  }
  const auto width = static_cast<std::size_t>(destination_.width);
  for (int i = 0; i < partCount; ++i) {
    SDL_Rect& part = parts[static_cast<std::size_t>(i)];
    const ScreenRect area{part.x, part.y, part.w, part.h};
    if (direct) {
      DrawSharpScaledRect(picture, size_, palette, across_, down_, reinterpret_cast<std::uint32_t*>(origin),
                          static_cast<std::size_t>(surface->pitch) / 4, rows_, area);
    } else {
      DrawSharpScaledRect(picture, size_, palette, across_, down_, converted_.data(), width, rows_, area);
      const auto x = static_cast<std::size_t>(part.x), y = static_cast<std::size_t>(part.y);
      SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_RGB888, converted_.data() + y * width + x,
                        destination_.width * 4, surface->format->format,
                        origin + y * static_cast<std::size_t>(surface->pitch) + x * surface->format->BytesPerPixel,
                        surface->pitch);
    }
    part.x += destination_.x;
    part.y += destination_.y;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (wholeWindow) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, parts.data(), partCount);
  }
}

}  // namespace tipsnake
