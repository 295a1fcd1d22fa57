/*
 * Takes the program from its command line to the main menu: checks and the sound question on the
 * text screen, then buffers, scores, sprites and sounds, then graphics mode and the intro. The
 * card is tested before any data is loaded, so a wrong port choice ends the program early. A
 * missing data file or a silent card leaves through EndProgram with exit code 0, after a message
 * in colour 12.
 */
#include "shell/start_up.h"

#include "dos/services.h"
#include "graphics/palettes.h"
#include "graphics/sprite_set.h"
#include "graphics/vga_primitives.h"
#include "scores/high_scores.h"
#include "screens/intro_screen.h"
#include "shell/document_viewer.h"
#include "shell/main_menu.h"
#include "sound/sound_bank.h"
#include "sound/sound_blaster.h"

namespace tipsnake {

namespace {

struct RequiredFile {
  const char* name;
  const char* missingMessage;
};

// Checked in this order, and the first one missing ends the program, so a single message is shown.
// The sound file is not listed: its absence shows up in LoadSoundBank as a run-time error.
constexpr RequiredFile kRequiredFiles[] = {
    {"zuvuri.gfx", "ERROR 1: Graphical data file ZUVURI.GFX not found!"},
    {"zt22spr.dat", "ERROR 2: Datafile ZT22SPR.DAT not found!"},
    {"zlgr2_a1.dat", "ERROR 2: Datafile ZLGR2_A1.DAT not found!"},
};

void CheckDataFiles(Machine& machine) {
  for (const RequiredFile& file : kRequiredFiles) {
    if (!FileExists(machine, file.name)) {
      SetTextColor(machine, 12);
      WriteLine(machine);
      WriteLine(machine, file.missingMessage);
      EndProgram(0);
    }
  }
}

void AskForSoundPort(Program& program) {
  Machine& machine = program.machine;
  WriteLine(machine);
  WriteLine(machine);
  SetTextColor(machine, 15);
  WriteLine(machine, "Select base I/O address of Sound Blaster card:");
  WriteLine(machine, "  0 - NO SOUND");
  for (const char* line : {"  1 - 210", "  2 - 220", "  3 - 230", "  4 - 240", "  5 - 250", "  6 - 260"}) {
    WriteLine(machine, line);
  }
  WriteText(machine, "Choose :");
  // The range is tested after the cut to a byte: 7 is asked again, but 256 becomes 0 and counts as
  // no sound.
  do {
    // The answer is typed at column 13; an answer out of range is asked for again on the next row.
    MoveTextCursor(machine, 13, TextCursorRow(machine));
    // The choice is one byte: only the low eight bits of the number are kept (258 is 2).
    program.settings.SoundPortChoice = static_cast<std::uint8_t>(ReadNumber(machine) & 0xFF);
  } while (program.settings.SoundPortChoice > 6);
}

void CheckSoundCard(Program& program) {
  Machine& machine = program.machine;
  if (program.settings.SoundPortChoice == 0) return;  // no sound: nothing is asked of a card
  // Choice 2 gives base port 0x200 + 16 * 2 = 0x220, the 220 of the menu. Success also sets
  // soundBlaster.Detected, without which PlaySample does nothing.
  if (DetectSoundBlaster(machine, program.soundBlaster, program.settings.SoundPortChoice)) return;
  WriteLine(machine);
  SetTextColor(machine, 12);
  WriteLine(machine, "Error while initializing Sound card. Please check configuration..");
  WriteLine(machine, "Gravis Ultrasound owners: Load SBOS!");
  EndProgram(0);
}

}  // namespace

// A second call replaces the blocks held in TrailX and TrailY, so FreeTrail must run first while
// it can still reach the old ones.
void AllocTrail(Program& program) {
  program.TrailX = program.machine.heap().Allocate(kTrailBufferBytes, "AllocTrail");
  program.TrailY = program.machine.heap().Allocate(kTrailBufferBytes, "AllocTrail");
}

void FreeTrail(Program& program) {
  program.machine.heap().Release(program.TrailX);
  program.machine.heap().Release(program.TrailY);
}

void StartTipsnake(Program& program, const std::vector<std::string>& arguments) {
  Machine& machine = program.machine;
  // Only the first argument counts, and only as exactly /H or /h.
  if (!arguments.empty() && (arguments[0] == "/H" || arguments[0] == "/h")) RunDocumentViewer(program);

  WriteLine(machine, "Loading Quorndelvik's Tipsnake 2.2");
  WriteLine(machine, "This version relased 05.10.1996");
  SetTextColor(machine, 15);
  WriteLine(machine, "Give parameter /H to view documents!!!");
  DelayMs(machine, 800);

  CheckDataFiles(machine);
  AskForSoundPort(program);
  CheckSoundCard(program);

  WriteLine(machine);
  SetTextColor(machine, 7);
  WriteLine(machine, "Loading Data:");
  DelayMs(machine, 50);

  AllocTrail(program);
  // Makes sure a score file exists from here on; one already there is neither read nor changed at
  // this point.
  if (!FileExists(machine, kHighScoreFile)) {
    FillDefaultHighScores(program.highScores);
    WriteHighScores(machine, program.highScores);
  }
  SeedRandom(machine);
  program.settings.Difficulty = GameSettings::kHard;
  program.settings.SoundEnabled = 1;

  // Loading comes before the fade because LoadSoundBank prints its progress on the text screen.
  LoadSprites(machine, program.graphics.sprites);
  LoadSoundBank(machine, program.soundBank);  // loaded whatever the port choice
  FadeToBlack(machine, 5);  // the text screen fades out
  SetVideoMode(machine, 0x13);
  // The palette the mode switch has just loaded.
  SavePaletteB(machine, program.graphics.palettes);
  ShowIntro(machine, program.graphics);
  RunMainMenu(program);
}

}  // namespace tipsnake
