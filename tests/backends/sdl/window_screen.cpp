// window-screen: tells which of the game's screens an X window shows, for the tests that drive
// the game in its window and must know where it is before they press a key or close it.
//
//   window-screen WINDOW FOLDER                     prints what the window shows now
//   window-screen --wait NAME [--settled | --moving] [--white INDEX] [--bars] [--coarse]
//                 [--timeout SECONDS] [--close] WINDOW FOLDER
//                                                   waits until it shows NAME
//   --pid PID in place of WINDOW:                   the game window of process PID, waited for
//                                                   from before it opens ("looking" is printed
//                                                   first), so its first frames are seen too
//   --close:                                        asks the window to close in the look that
//                                                   sees NAME, for a screen gone too soon for
//                                                   another program to close it there
//   either with --scale aspect|integer|square:      the picture where that scaling mode puts it
//                                                   (and the bars around it black)
//
// FOLDER holds the screens to tell apart as indexed PNG files (NAME.png), snapshots of the
// game's display made by the headless runner: 320 x 200 for the graphics, 720 x 400 for the text
// screen. The window's picture is read back at the centre of each of a screen's pixels (the
// picture fills the window in 4:3, bars around it) and compared with each screen in two ways:
//  - fit: how far the window's colours follow the screen's palette indexes, whatever the
//    palette is now: for each index, the share of its pixels that show the colour most of them
//    show. A screen fading in, or whose colours rotate, still fits; a different picture does not.
//  - exact: the share of pixels that show exactly the snapshot's own colour (the DAC's 6 bits
//    made 8 as the window does), so a fade is known to be over.
// The window shows NAME when NAME fits best (at least 0.9) and the window is not dark (two
// colours at least). --settled also wants exact at 0.99 in every look for a quarter of a second
// (a fade is over: the game waits for its key); --moving wants the look to differ from the one
// before (a game runs); --white wants the pixels of palette index INDEX white; --bars wants the
// window black outside the picture's place (a pixel's slack at its edges), so the picture is
// neither cropped nor drawn for another size. WINDOW may be the root window: then the picture
// is looked for on the whole screen. Windows down to 64 x 40 are looked at (a screen smaller
// than the picture). --coarse, for a window smaller than the picture (whose pixels blend the
// picture's), compares the picture with NAME in blocks of colour instead: NAME is shown when nine
// blocks in ten agree (see CoarseShare). The window is looked at 25 times a second.
//
// The line printed last: NAME FIT EXACT (then "(not black beside)" when the bars are not), or "dark"
// or "unknown", or "no window" when --pid's process mapped none in time. Exit codes: 0 shown
// (or printed, or with --close closed), 1 not shown before the timeout (the last line printed),
// 2 the window, its process or the display is gone, 3 usage or a screen file that cannot be read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "monitor/scale_modes.h"
#include "screen_snapshots.h"
#include "x_windows.h"

namespace {

using tipsnake::test::kSizes;
using tipsnake::test::Compare;
using tipsnake::test::Look;
using tipsnake::test::ReadScreens;
using tipsnake::test::Samples;
using tipsnake::test::Screen;  // over Xlib's own Screen
using tipsnake::test::Size;
using tipsnake::test::SizesUsed;

SizesUsed sizeUsed{};  // by one of the screens at least: only those are sampled
std::optional<tipsnake::ScaleMode> scaleMode;  // --scale: the picture's place as the game lays it out

bool xError = false;
int NoteError(Display*, XErrorEvent*) {
  xError = true;
  return 0;
}
int DisplayGone(Display*) {
  std::printf("gone\n");
  std::fflush(stdout);
  std::_Exit(2);
}

// The window's pixels, and where the picture is in them (the largest 4:3 rectangle, centred);
// null when the window cannot be read. barsBlack tells whether all is black beside the picture.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
};
XImage* Grab(Display* display, Window window, Place& place, bool& barsBlack) {
  XWindowAttributes attributes{};
  xError = false;
  if (!XGetWindowAttributes(display, window, &attributes) || xError) return nullptr;
  const int w = attributes.width, h = attributes.height;
  if (w < 64 || h < 40) return nullptr;
  int pw = w, ph = h;
  if (w * 3 > h * 4) pw = h * 4 / 3; else ph = w * 3 / 4;
  place = Place{(w - pw) / 2, (h - ph) / 2, pw, ph};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  XSync(display, False);
  if (!image || xError) {
    if (image) XDestroyImage(image);
    return nullptr;
  }
  barsBlack = true;
  for (int y = 0; y < h && barsBlack; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= place.x - 1 && x <= place.x + pw && y >= place.y - 1 && y <= place.y + ph;
      if (!inside && (XGetPixel(image, x, y) & (image->red_mask | image->green_mask | image->blue_mask)) != 0) {
        barsBlack = false;
        break;
      }
    }
  }
  return image;
}

std::uint32_t ColourAt(XImage* image, int x, int y) {
  const unsigned long pixel = XGetPixel(image, x, y);
  const auto r = static_cast<std::uint32_t>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
  const auto g = static_cast<std::uint32_t>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
  const auto b = static_cast<std::uint32_t>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
  return r << 16 | g << 8 | b;
}

// --coarse, for a window smaller than the picture, whose every pixel blends several: the picture
// in blocks of a twentieth of its width and height, the window's average colour over each
// block's place against the screen's own average there. The share of blocks that agree within
// 24 of 255 in each colour; nullopt when the window cannot be read.
std::optional<double> CoarseShare(Display* display, Window window, const Screen& screen, bool& barsBlack) {
  Place place;
  XImage* image = Grab(display, window, place, barsBlack);
  if (!image) return std::nullopt;
  constexpr int kBlocks = 20;
  int agreeing = 0;
  for (int by = 0; by < kBlocks; ++by) {
    for (int bx = 0; bx < kBlocks; ++bx) {
      std::array<double, 3> shown{}, wanted{};
      const auto add = [](std::array<double, 3>& sum, std::uint32_t colour) {
        sum[0] += colour >> 16 & 0xFF;
        sum[1] += colour >> 8 & 0xFF;
        sum[2] += colour & 0xFF;
      };
      const int x0 = place.x + bx * place.width / kBlocks, x1 = place.x + (bx + 1) * place.width / kBlocks;
      const int y0 = place.y + by * place.height / kBlocks, y1 = place.y + (by + 1) * place.height / kBlocks;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) add(shown, ColourAt(image, x, y));
      const int sx0 = bx * screen.size.width / kBlocks, sx1 = (bx + 1) * screen.size.width / kBlocks;
      const int sy0 = by * screen.size.height / kBlocks, sy1 = (by + 1) * screen.size.height / kBlocks;
      for (int y = sy0; y < sy1; ++y)
        for (int x = sx0; x < sx1; ++x) add(wanted, screen.colours[static_cast<std::size_t>(y * screen.size.width + x)]);
      const double shownCount = std::max(1, (x1 - x0) * (y1 - y0)), wantedCount = (sx1 - sx0) * (sy1 - sy0);
      bool agrees = true;
      for (int c = 0; c < 3; ++c) agrees = agrees && std::abs(shown[c] / shownCount - wanted[c] / wantedCount) <= 24;
      agreeing += agrees;
    }
  }
  XDestroyImage(image);
  return static_cast<double>(agreeing) / (kBlocks * kBlocks);
}

// Whether every pixel of the image outside `place` is black.
bool BarsAreBlack(XImage* image, int width, int height, const tipsnake::ScreenRect& place) {
  for (int y = 0; y < height; ++y) {
    const bool inside = y >= place.y && y < place.y + place.height;
    for (int x = 0; x < width; ++x) {
      if (inside && x == place.x) x = place.x + place.width;
      if (x < width && (XGetPixel(image, x, y) & 0xFFFFFFul) != 0) return false;
    }
  }
  return true;
}

// The window sampled at the centre of each picture pixel of each size the screens use; nullopt
// when the window cannot be read.
std::optional<Samples> ReadWindow(Display* display, Window window, bool& barsBlack) {
  Place place;
  XImage* image = Grab(display, window, place, barsBlack);
  if (!image) return std::nullopt;
  Samples samples;
  for (std::size_t i = 0; i < std::size(kSizes); ++i) {
    const Size& size = kSizes[i];
    std::vector<std::uint32_t>& sampled = samples.emplace_back();
    if (!sizeUsed[i]) continue;
    int px = place.x, py = place.y, pw = place.width, ph = place.height;
    if (scaleMode) {
      // Where the game lays out a picture of this size in that mode, the bars around it black;
      // otherwise no picture of this size is shown.
      const int w = image->width, h = image->height;
      const tipsnake::ScreenRect laid = tipsnake::PictureRectOf(*scaleMode, w, h, {size.width, size.height});
      if (!BarsAreBlack(image, w, h, laid)) continue;
      px = laid.x, py = laid.y, pw = laid.width, ph = laid.height;
    }
    sampled.resize(static_cast<std::size_t>(size.Pixels()));
    for (int y = 0; y < size.height; ++y) {
      const int wy = py + static_cast<int>((static_cast<long>(2 * y + 1) * ph) / (2 * size.height));
      for (int x = 0; x < size.width; ++x) {
        const int wx = px + static_cast<int>((static_cast<long>(2 * x + 1) * pw) / (2 * size.width));
        sampled[static_cast<std::size_t>(y * size.width + x)] = ColourAt(image, wx, wy);
      }
    }
  }
  XDestroyImage(image);
  return samples;
}

void Print(const Look& look) {
  if (look.name == "dark" || look.name == "unknown") {
    std::printf("%s\n", look.name.c_str());
  } else {
    std::printf("%s %.4f %.4f%s\n", look.name.c_str(), look.fit, look.exact, look.barsBlack ? "" : " (not black beside)");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string wanted;
  bool settled = false, moving = false, bars = false;
  int white = -1;
  double timeout = 60;
  bool coarse = false, badScale = false, close = false;
  pid_t pid = 0;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--wait" && i + 1 < argc) {
      wanted = argv[++i];
    } else if (a == "--settled") {
      settled = true;
    } else if (a == "--bars") {
      bars = true;
    } else if (a == "--moving") {
      moving = true;
    } else if (a == "--white" && i + 1 < argc) {
      white = std::atoi(argv[++i]);
    } else if (a == "--scale" && i + 1 < argc) {
      scaleMode = tipsnake::ScaleModeNamed(argv[++i]);
      badScale = !scaleMode;
    } else if (a == "--coarse") {
      coarse = true;
    } else if (a == "--close") {
      close = true;
    } else if (a == "--pid" && i + 1 < argc) {
      pid = static_cast<pid_t>(std::atol(argv[++i]));
    } else if (a == "--timeout" && i + 1 < argc) {
      timeout = std::atof(argv[++i]);
    } else {
      rest.push_back(a);
    }
  }
  if (pid > 0) rest.insert(rest.begin(), "");  // the window is looked for
  if (rest.size() != 2 || white > 255 || (settled && moving) || (close && wanted.empty()) ||
      (coarse && (wanted.empty() || settled || moving || white >= 0)) || badScale) {
    std::fprintf(stderr,
                 "usage: window-screen [--wait NAME [--settled | --moving] [--white INDEX] [--bars] [--coarse] [--timeout SECONDS] "
                 "[--close]] [--scale aspect|integer|square] "
                 "(WINDOW | --pid PID) FOLDER\n");
    return 3;
  }
  const auto screens = ReadScreens(rest[1], sizeUsed);
  if (!screens) return 3;
  const auto named = std::find_if(screens->begin(), screens->end(), [&](const auto& s) { return s.name == wanted; });
  if (coarse && named == screens->end()) {
    std::fprintf(stderr, "window-screen: no screen %s in %s\n", wanted.c_str(), rest[1].c_str());
    return 3;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::printf("gone\n");
    return 2;
  }
  XSetErrorHandler(NoteError);
  XSetIOErrorHandler(DisplayGone);

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeout);
  Window window = static_cast<Window>(std::strtoul(rest[0].c_str(), nullptr, 0));
  if (pid > 0) {
    std::printf("looking\n");
    std::fflush(stdout);
    while (!(window = tipsnake::test::MappedGameWindowOf(display, pid))) {
      if (kill(pid, 0) != 0) {
        std::printf("gone\n");
        return 2;
      }
      if (Clock::now() >= deadline) {
        std::printf("no window\n");
        return 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  Clock::time_point holdingSince{};
  bool holding = false;
  Look look;
  Samples previous;
  for (;;) {
    bool barsBlack = true;
    bool shown = false;
    if (coarse) {
      const auto share = CoarseShare(display, window, *named, barsBlack);
      if (!share) {
        std::printf("gone\n");
        return 2;
      }
      look = Look{wanted, *share, *share, std::nullopt, barsBlack};
      shown = *share >= 0.9 && (!bars || barsBlack);
    } else {
      auto samples = ReadWindow(display, window, barsBlack);
      if (!samples) {
        std::printf("gone\n");
        return 2;
      }
      look = Compare(*samples, *screens, sizeUsed, white);
      look.barsBlack = barsBlack;
      shown = look.name == wanted && (!settled || look.exact >= 0.99) &&
              (!moving || (!previous.empty() && *samples != previous)) &&
              (white < 0 || look.colourOfIndex == std::uint32_t{0xFFFFFF}) && (!bars || barsBlack);
      previous = std::move(*samples);
    }
    if (wanted.empty()) break;
    const auto now = Clock::now();
    // A settled screen is taken for one only when it stays so: a fade's last steps may change
    // no colour that shows.
    if (!shown) {
      holding = false;
    } else if (!settled) {
      break;
    } else if (!holding) {
      holding = true;
      holdingSince = now;
    } else if (now - holdingSince >= std::chrono::milliseconds(250)) {
      break;
    }
    if (now >= deadline) {
      Print(look);
      XCloseDisplay(display);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  if (close) {
    xError = false;
    if (!tipsnake::test::AskWindowToClose(display, window) || xError) {
      std::printf("gone\n");
      return 2;
    }
  }
  Print(look);
  XCloseDisplay(display);
  return 0;
}
