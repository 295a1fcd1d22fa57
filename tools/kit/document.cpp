/*
 * Holds the text of the game's manual and produces it in the form the data file needs. The text is
 * kept as one raw string, laid out just as the reader sees it, and BuildDocument copies it
 * character by character while changing the line ends. Nothing is measured or wrapped on the way,
 * so the limits on line length and line count have to be kept in the text itself.
 */
#include "document.h"

#include <string_view>

namespace tipsnake::kit {

namespace {

// Written with plain line ends; they become CR LF in the file. At most 79 characters a line
// (the viewer wraps at 80) and at most 94 lines (the viewer shows no more).
constexpr std::string_view kManual = R"(                              T I P S N A K E   2.2
                             ~~~~~~~~~~~~~~~~~~~~~~

 A thirsty snake, a bar full of drinks and not one straight line left in it.

 THE GAME
 You steer a snake across the bar. One drink or snack at a time stands on
 it. Every drink raises your promille - that is your score - and makes the
 snake longer. Touch the wall, a brass stud or your own tail and the game is
 over. The more you drink, the harder it gets to steer straight.

 KEYS
   Cursor keys       steer (H, P, K, M or h, p, k, m work as well)
   Enter             pause: shows the boss picture, any key goes on
   Esc               ends the game
 In the menus: Up and Down choose, Enter selects, Esc leaves.

 A game starts when you press a key; an arrow key also gives the first
 direction. You cannot turn back on yourself in one step.

 WHAT STANDS ON THE BAR
   Bottle of beer       +0.3 promille, snake grows by 50
   Glass of red wine    +0.2 promille, snake grows by 40
   Mug of beer          +0.2 promille, snake grows by 40
   Blue cocktail        +0.2 promille, snake grows by 40
   The big stein        +0.5 promille, snake grows by 70
   Burger               no promille; the next drink does not make you longer
   Hot dog              no promille; steadies your steering for about 8 s

 The hot dog only comes in the Hard game once you are above 1 promille.

 DIFFICULTY (chosen in Options)
   Hard   The promille wears off: 0.1 about every 7 seconds. Above
          1 promille the snake sways to the side by itself, now left, now
          right, and longer each way the more you have had. High scores
          are kept.
   Easy   Nothing wears off and nothing sways. No high score is written.
 The game starts in Hard, with the sound on. Options also switches the
 sound effects on and off.

 HIGH SCORES
 The ten best promilles of the Hard game are kept with a name of up to
 eight letters. Beat the last one and the result screen asks for your
 name: type it and press Enter (Backspace takes back a letter). The table
 is shown after every game, your new place in its own colour.

 THE BOSS KEY
 Somebody coming? Press Enter during a game and the bar turns into honest
 work at once. Everything stands still until you press a key.

 SOUND
 At the start the game asks where your Sound Blaster is: choose its port
 (210h to 260h), or 0 to play without sound.

 FILES (all in the folder you start the game from)
   zuvuri.gfx     the pictures
   zt22spr.dat    the drinks and snacks
   zlgr2_a1.dat   the logo
   ZUVURI.SFX     the sound effects
   zlgr22.hip     the high scores (made by the game when it is missing)
   zlgr22.doc     this text

 Start the game with /H to read this text: cursor keys scroll, Esc quits.

 Tipsnake 2.2 is freeware. Copy it to your friends, not to their cars:
 the snake drinks so you do not have to.

                                                      Quorndelvik - Cheers!
)";

}  // namespace

// Returns a new string that is longer than the manual by one character for each line end. The raw
// string opens directly with the title and closes after a line end, so the result has no blank
// line at the top and its last line is ended like the others.
std::string BuildDocument() {
  std::string text;
  for (char c : kManual) {
    // The CR goes in before the LF is copied, which gives the pair in the right order: "Cheers!"
    // and LF become "Cheers!", CR, LF. An empty line, a lone LF in the source, becomes a CR LF
    // pair. The source must therefore keep plain line ends, since a CR already in it would be
    // doubled.
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

}  // namespace tipsnake::kit
