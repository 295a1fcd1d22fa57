/*
 * Runs a three-line menu in which each pass draws a dash beside the current line, takes one key,
 * acts on it and wipes the dash. The toggles write straight into program.settings and redraw just
 * the texts that depend on the change, so leaving with Escape keeps what was set. Every text goes
 * through one shared pen, which is why each draw sets position and colour anew.
 */
#include "screens/options_screen.h"

#include <cstdint>
#include <string_view>

#include "dos/keys.h"
#include "dos/services.h"
#include "graphics/large_font.h"
#include "graphics/palettes.h"
#include "graphics/vga_primitives.h"
#include "sound/sound_blaster.h"

namespace tipsnake {

namespace {

constexpr std::uint8_t kInk = 15;
constexpr std::uint8_t kRemarkInk = 25;
constexpr std::uint8_t kBlack = 0;

constexpr int kDifficultyLine = 1, kSoundLine = 2, kMainMenuLine = 3;

constexpr std::int16_t kCursorX = 5;
constexpr std::int16_t kValueX = 110;
constexpr std::int16_t kDifficultyY = 20, kSoundY = 40, kMainMenuY = 180;
// The sound value stands at 100 until the first toggle, which redraws it at 90.
constexpr std::int16_t kFirstSoundValueX = 100, kSoundValueX = 90;
constexpr std::int16_t kRemarkX = 10, kRemarkY = 150;

// Wide enough for either value; the remark's run goes on past the right edge into the empty
// left margin of the rows below.
constexpr std::string_view kDifficultyWipe = "_______";
constexpr std::string_view kSoundWipe = "____";
constexpr std::string_view kRemarkWipe = "__________________________________________";
static_assert(kDifficultyWipe.size() == 7 && kSoundWipe.size() == 4 && kRemarkWipe.size() == 42);

// Erasing goes through here too: a run of "_" in kBlack is drawn over the old text before the new
// one.
void DrawAt(Program& program, std::int16_t x, std::int16_t y, std::uint8_t colour, std::string_view text) {
  LargeTextPen& pen = program.graphics.largePen;
  SetLargeTextPos(pen, x, y);
  SetLargeTextColor(pen, colour);
  DrawLargeText(program.machine, pen, text);
}

std::string_view DifficultyText(const GameSettings& settings) {
  return settings.Difficulty == GameSettings::kHard ? "Hard" : "Easy";
}

std::string_view RemarkText(const GameSettings& settings) {
  return settings.Difficulty == GameSettings::kHard ? "Many cool features"
                                                    : "More simple. No hiscore will be written.";
}

// Exactly 1 counts as on. ToggleSound makes the same test, so any other value shows "off" and
// becomes 1 at the next toggle.
std::string_view SoundText(const GameSettings& settings) { return settings.SoundEnabled == 1 ? "on" : "off"; }

// The default case takes kMainMenuLine; the loop clamps the line to 1..3 before it asks.
std::int16_t LineY(int line) {
  switch (line) {
    case kDifficultyLine: return kDifficultyY;
    case kSoundLine: return kSoundY;
    default: return kMainMenuY;
  }
}

// The setting flips first, because DifficultyText and RemarkText read the new value from it. The
// remark depends on the difficulty as well, so both texts are wiped and redrawn.
void ToggleDifficulty(Program& program) {
  GameSettings& settings = program.settings;
  settings.Difficulty = settings.Difficulty == GameSettings::kHard ? GameSettings::kEasy : GameSettings::kHard;
  DrawAt(program, kValueX, kDifficultyY, kBlack, kDifficultyWipe);
  DrawAt(program, kValueX, kDifficultyY, kInk, DifficultyText(settings));
  DrawAt(program, kRemarkX, kRemarkY, kBlack, kRemarkWipe);
  DrawAt(program, kRemarkX, kRemarkY, kRemarkInk, RemarkText(settings));
}

void ToggleSound(Program& program) {
  GameSettings& settings = program.settings;
  settings.SoundEnabled = settings.SoundEnabled == 1 ? 0 : 1;
  DrawAt(program, kSoundValueX, kSoundY, kBlack, kSoundWipe);
  DrawAt(program, kSoundValueX, kSoundY, kInk, SoundText(settings));
  if (settings.SoundEnabled == 1) {
    SpeakerOn(program.machine, program.soundBlaster);
  } else {
    SpeakerOff(program.machine, program.soundBlaster);
  }
}

}  // namespace

void RunOptionsScreen(Program& program) {
  Machine& machine = program.machine;
  FadeToBlack(machine, 1);
  ClearScreen(machine);
  // The text takes its colours from whichever palette SavedPaletteB holds now.
  RestorePaletteB(machine, program.graphics.palettes);

  const GameSettings& settings = program.settings;
  DrawAt(program, 5, 5, kInk, "Tipsnake Options:");
  DrawAt(program, 15, kDifficultyY, kInk, "Difficulty: ");
  DrawAt(program, kValueX, kDifficultyY, kInk, DifficultyText(settings));
  DrawAt(program, 15, kSoundY, kInk, "Sound: ");
  DrawAt(program, kFirstSoundValueX, kSoundY, kInk, SoundText(settings));
  DrawAt(program, 15, kMainMenuY, kInk, "Main menu");
  DrawAt(program, kRemarkX, kRemarkY, kRemarkInk, RemarkText(settings));

  int line = kDifficultyLine;
  std::int16_t y = LineY(line);
  do {
    DrawAt(program, kCursorX, y, kInk, "-");
    // An arrow key takes two passes: the first gets the 0 and leaves the line alone, the second
    // gets the code that moves it.
    program.LastKey = GetKey(machine);
    switch (program.LastKey) {
      case kKeyDown: ++line; break;
      case kKeyUp: --line; break;
      case kKeyEnter:
        if (line == kDifficultyLine) {
          ToggleDifficulty(program);
        } else if (line == kSoundLine) {
          ToggleSound(program);
        } else {
          // "Main menu" leaves by posing as Escape, so the loop needs one exit test and LastKey
          // holds Escape after either way out.
          program.LastKey = kKeyEscape;
        }
        break;
      default: break;  // an arrow's leading 0 among them
    }
    DrawAt(program, kCursorX, y, kBlack, "_");
    if (line < kDifficultyLine) line = kDifficultyLine;
    if (line > kMainMenuLine) line = kMainMenuLine;
    y = LineY(line);
  } while (program.LastKey != kKeyEscape);
}

}  // namespace tipsnake
