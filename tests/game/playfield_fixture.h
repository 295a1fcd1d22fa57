#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "game/game_loop.h"
#include "game/items.h"
#include "game/trail.h"
#include "graphics/large_font.h"
#include "graphics/picture_archive.h"
#include "graphics/sprite_set.h"
#include "program/program.h"
#include "shell/start_up.h"
#include "sound/sound_bank.h"
#include "sound/sound_blaster.h"
#include "support/data_files.h"
#include "support/keys.h"
#include "support/temp_folder.h"

// A small table to play games on: an archive whose picture 2 is a plain playfield, a sprite file
// whose blocks can be told apart, a sound bank whose bytes tell their offset, and a Program with
// its trail buffers, BackgroundCopy and sprites as the main menu hands them to a game.
namespace tipsnake::testing {

inline constexpr std::uint8_t kFieldColour = 40;  // neither an item colour nor deadly
inline constexpr std::uint8_t kWallColour = 220;
inline constexpr std::uint8_t kStudColour = 230;

// The pixels of picture 2.
struct Playfield {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(64000, kFieldColour);

  Playfield& Set(int x, int y, std::uint8_t colour) {
    pixels[static_cast<std::size_t>(x + 320 * y)] = colour;
    return *this;
  }
  // The rectangle from (x0, y0) to (x1, y1), both corners included.
  Playfield& Fill(int x0, int y0, int x1, int y1, std::uint8_t colour) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) Set(x, y, colour);
    }
    return *this;
  }
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(x + 320 * y)]; }
  // A one-pixel wall of colour 220 along the screen's edges.
  Playfield& Walled() {
    Fill(0, 0, 319, 0, kWallColour);
    Fill(0, 199, 319, 199, kWallColour);
    Fill(0, 0, 0, 199, kWallColour);
    Fill(319, 0, 319, 199, kWallColour);
    return *this;
  }
  // Deadly studs `spacing` apart, at every (x, y) whose x and y are half a spacing more than a
  // multiple of it, for x up to `lastX`: every 25 by 27 block with its corner at x <= lastX holds
  // one, so no item lands there. Column 100 and row 100, where the snake starts, have none.
  Playfield& Studded(int lastX, int spacing = 20) {
    for (int y = spacing / 2; y < 200; y += spacing) {
      for (int x = spacing / 2; x <= lastX; x += spacing) Set(x, y, kStudColour);
    }
    return *this;
  }
};

inline Playfield WalledField() { return Playfield().Walled(); }
// Items land only at x >= 191, out of the way of a snake on column 100 or on row 100 left of it.
inline Playfield ItemsOnTheRightField() { return Playfield().Walled().Studded(190); }

// The archive: pattern pictures, picture 2 replaced by the playfield.
inline std::vector<std::uint8_t> GameArchive(const Playfield& field) {
  std::vector<TestPicture> pictures;
  for (int n = 0; n < 8; ++n) pictures.push_back(PatternPicture(n));
  pictures[2].pixels = field.pixels;
  return ArchiveOf(pictures);
}

// Block b (1..8) in colour b, its last column in colour b + 8; the transparent blocks (5, 7, 8)
// have a first column of spaces. So kind k shows colour k for kinds 1 to 5, 7 for kind 6 and 8
// for kind 7, all item colours.
inline std::vector<std::uint8_t> RecognisableSprites() {
  std::vector<std::uint8_t> bytes;
  for (std::size_t b = 0; b < kSpriteBlocks.size(); ++b) {
    const SpriteBlockShape& shape = kSpriteBlocks[b];
    const auto colour = static_cast<std::uint8_t>(b + 1);
    for (int j = 0; j < shape.bytes; ++j) {
      const int column = shape.width == 0 ? 1 : j % shape.width;
      if (shape.transparent && column == 0) {
        bytes.push_back(kSpriteTransparentPixel);
      } else if (shape.width != 0 && column == shape.width - 1) {
        bytes.push_back(static_cast<std::uint8_t>(colour + 8));
      } else {
        bytes.push_back(colour);
      }
    }
  }
  return bytes;
}

inline std::vector<std::uint8_t> SpacesSprites() { return std::vector<std::uint8_t>(2420, ' '); }

// A sound bank whose every byte tells its offset apart from its neighbours'.
inline std::vector<std::uint8_t> RecognisableSoundBank() {
  std::vector<std::uint8_t> bytes(47533 + 5687);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 29 + i / 256);
  return bytes;
}

// Well after the set-up's fade-in, so the key is not flushed before the game waits for it.
inline constexpr double kStartKeyMs = 5000;

inline HeadlessScript StartingWith(Keystroke key) { return HeadlessScript{}.Key(kStartKeyMs, key); }

struct HeapUse {
  std::uint32_t bytes = 0, blocks = 0;
  bool operator==(const HeapUse&) const = default;
};
inline HeapUse HeapUseOf(Machine& machine) { return {machine.heap().BytesInUse(), machine.heap().BlocksInUse()}; }

class GameTable {
 public:
  explicit GameTable(HeadlessScript script = StartingWith(kSpaceKey), const Playfield& field = ItemsOnTheRightField(),
                     const std::vector<std::uint8_t>& sprites = RecognisableSprites())
      : host(std::move(script)), machine(host, folder.path()), program(machine) {
    machine.SetVideoMode(0x13);  // as the start-up leaves it
    folder.Write("zuvuri.gfx", GameArchive(field));
    folder.Write("zt22spr.dat", sprites);
    folder.Write(kSoundBankFile, RecognisableSoundBank());
    AllocTrail(program);
    heapBeforeBackgroundCopy = HeapUseOf(machine);
    AllocBackgroundCopy(machine, program.graphics.pictures);
    LoadSprites(machine, program.graphics.sprites);
  }

  // The set-up, up to and including the wait for the starting key.
  void Start() { SetUpGame(program); }
  bool Tick() { return RunGameTick(program); }
  // Ticks until the game is over, at most `limit` of them; how many ran.
  int TicksUntilOver(int limit) {
    for (int t = 1; t <= limit; ++t) {
      if (Tick()) return t;
    }
    return limit;
  }
  void Press(Keystroke key) { machine.keyboard().Push(key); }

  // A card at 0x220, chosen and detected, and the six effects loaded; false when the card did
  // not answer.
  bool EnableSound() {
    LoadSoundBank(machine, program.soundBank);
    program.settings.SoundPortChoice = 2;
    return DetectSoundBlaster(machine, program.soundBlaster, 2);
  }

  // As if an item lay on the field: no new one is placed.
  void HoldItemsBack() { program.game.ItemPresent = 1; }

  // Puts an item of `kind` on the field at (x, y), as PlaceItem would have.
  void LayItem(int kind, std::uint16_t x, std::uint16_t y) {
    program.game.ItemKind = static_cast<ItemKind>(kind);
    program.game.ItemX = x;
    program.game.ItemY = y;
    program.game.ItemPresent = 1;
    DrawItemSprite(machine, program.graphics.sprites, program.graphics.pictures, program.game.ItemKind, x, y, 1);
  }

  // One tick with the head, moving up, arriving at `to`: the head is put right below it first.
  bool TickTo(TrailPoint to) {
    program.game.HeadX = to.x;
    program.game.HeadY = static_cast<std::int16_t>(to.y + 1);
    return Tick();
  }

  std::uint8_t Pixel(int x, int y) { return machine.DisplayWindow()[static_cast<std::size_t>(x + 320 * y)]; }
  std::uint8_t Background(int x, int y) {
    return machine.Bytes(program.graphics.pictures.BackgroundCopy)[static_cast<std::size_t>(x + 320 * y)];
  }
  std::vector<std::uint8_t> Window() {
    auto window = machine.DisplayWindow();
    return {window.begin(), window.end()};
  }
  // Visible pixels in the snake's colours.
  int RampPixels() {
    auto window = machine.DisplayWindow();
    return static_cast<int>(std::count_if(window.begin(), window.begin() + 64000,
                                          [](std::uint8_t c) { return c >= 199 && c <= 219; }));
  }
  // The screen rows of the promille readout.
  std::vector<std::uint8_t> ReadoutRows() {
    auto window = machine.DisplayWindow();
    return {window.begin() + 186 * 320, window.begin() + 64000};
  }

  TempFolder folder;
  HeadlessHost host;
  Machine machine;
  Program program;
  HeapUse heapBeforeBackgroundCopy;
};

// What the readout rows should show for `digits` (the promille without its leading blanks) when
// the screen showed `before`: the four blanking blocks over the old digits, then the digits,
// whose first one stands as many character widths right of x = 128 as the number has blanks.
inline std::vector<std::uint8_t> ExpectedReadout(const std::vector<std::uint8_t>& before, int leadingBlanks,
                                                 const std::string& digits) {
  HeadlessHost host;
  Machine scratch(host, ".");
  std::copy(before.begin(), before.end(), scratch.DisplayWindow().begin() + 186 * 320);
  LargeTextPen pen;
  SetLargeTextPos(pen, 143, 188);
  SetLargeTextColor(pen, 33);
  DrawLargeText(scratch, pen, "____");
  SetLargeTextPos(pen, static_cast<std::int16_t>(128 + 8 * leadingBlanks), 188);
  SetLargeTextColor(pen, 8);
  DrawLargeText(scratch, pen, digits);
  auto window = scratch.DisplayWindow();
  return {window.begin() + 186 * 320, window.begin() + 64000};
}

// Free field pixels of rows y0..y1, row by row, for a head that is put in place each tick.
inline std::vector<TrailPoint> FreePath(const Playfield& field, int y0, int y1) {
  std::vector<TrailPoint> path;
  for (int y = y0; y <= y1; ++y) {
    for (int x = 1; x <= 318; ++x) {
      if (field.At(x, y) == kFieldColour) path.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    }
  }
  return path;
}

}  // namespace tipsnake::testing
