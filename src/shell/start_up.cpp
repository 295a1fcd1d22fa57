#include "shell/start_up.h"

#include "graphics/palettes.h"
#include "graphics/sprite_set.h"
#include "graphics/vga_primitives.h"
#include "platform/services.h"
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

constexpr RequiredFile kRequiredFiles[] = {
    {"zuvuri.gfx", "ERROR 1: Graphical data file ZUVURI.GFX not found!"},
    {"zt22spr.dat", "ERROR 2: Datafile ZT22SPR.DAT not found!"},
    {"zlgr2_a1.dat", "ERROR 2: Datafile ZLGR2_A1.DAT not found!"},
};

void CheckDataFiles(Pc& pc) {
  for (const RequiredFile& file : kRequiredFiles) {
    if (!FileExists(pc, file.name)) {
      SetTextColor(pc, 12);
      WriteLine(pc);
      WriteLine(pc, file.missingMessage);
      EndProgram(0);
    }
  }
}

void AskForSoundPort(Program& program) {
  Pc& pc = program.pc;
  WriteLine(pc);
  WriteLine(pc);
  SetTextColor(pc, 15);
  WriteLine(pc, "Select base I/O address of Sound Blaster card:");
  WriteLine(pc, "  0 - NO SOUND");
  for (const char* line : {"  1 - 210", "  2 - 220", "  3 - 230", "  4 - 240", "  5 - 250", "  6 - 260"}) {
    WriteLine(pc, line);
  }
  WriteText(pc, "Choose :");
  do {
    // The answer is typed at column 13; an answer out of range is asked for again on the next row.
    MoveTextCursor(pc, 13, TextCursorRow(pc));
    // The choice is one byte: only the low eight bits of the number are kept (258 is 2).
    program.settings.SoundPortChoice = static_cast<std::uint8_t>(ReadNumber(pc) & 0xFF);
  } while (program.settings.SoundPortChoice > 6);
}

void CheckSoundCard(Program& program) {
  Pc& pc = program.pc;
  if (program.settings.SoundPortChoice == 0) return;  // no sound: nothing is asked of a card
  if (DetectSoundBlaster(pc, program.soundBlaster, program.settings.SoundPortChoice)) return;
  WriteLine(pc);
  SetTextColor(pc, 12);
  WriteLine(pc, "Error while initializing Sound card. Please check configuration..");
  WriteLine(pc, "Gravis Ultrasound owners: Load SBOS!");
  EndProgram(0);
}

}  // namespace

void AllocTrail(Program& program) {
  program.TrailX = program.pc.heap().Allocate(kTrailBufferBytes, "AllocTrail");
  program.TrailY = program.pc.heap().Allocate(kTrailBufferBytes, "AllocTrail");
}

void FreeTrail(Program& program) {
  program.pc.heap().Release(program.TrailX);
  program.pc.heap().Release(program.TrailY);
}

void StartTipsnake(Program& program, const std::vector<std::string>& arguments) {
  Pc& pc = program.pc;
  if (!arguments.empty() && (arguments[0] == "/H" || arguments[0] == "/h")) RunDocumentViewer(program);

  WriteLine(pc, "Loading Quorndelvik's Tipsnake 2.2");
  WriteLine(pc, "This version relased 05.10.1996");
  SetTextColor(pc, 15);
  WriteLine(pc, "Give parameter /H to view documents!!!");
  DelayMs(pc, 800);

  CheckDataFiles(pc);
  AskForSoundPort(program);
  CheckSoundCard(program);

  WriteLine(pc);
  SetTextColor(pc, 7);
  WriteLine(pc, "Loading Data:");
  DelayMs(pc, 50);

  AllocTrail(program);
  if (!FileExists(pc, kHighScoreFile)) {
    FillDefaultHighScores(program.highScores);
    WriteHighScores(pc, program.highScores);
  }
  SeedRandom(pc);
  program.settings.Difficulty = GameSettings::kHard;
  program.settings.SoundEnabled = 1;

  LoadSprites(pc, program.graphics.sprites);
  LoadSoundBank(pc, program.soundBank);  // loaded whatever the port choice
  FadeToBlack(pc, 5);  // the text screen fades out
  SetVideoMode(pc, 0x13);
  // The palette the mode switch has just loaded.
  SavePaletteB(pc, program.graphics.palettes);
  ShowIntro(pc, program.graphics);
  RunMainMenu(program);
}

}  // namespace tipsnake
