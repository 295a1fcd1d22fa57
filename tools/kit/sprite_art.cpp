// The sprites, one text table per block, drawn in the game colours. Each letter is a palette
// index of the game palette:
//
//   .  background: 0 for the opaque blocks (1..4, 6), 32 (not drawn) for blocks 5, 7 and 8
//   #  2 dark grey     g  3 grey 32      h  4 grey 40      i  5 grey 45
//   j  6 grey 50       l  7 grey 56      W  8 white        p  1 pale pink
//   n  9 dark green    G 16 green        e 25 green 45     f 26 green 50
//   F 27 green 56      L 28 light green
//   1..6  10..15, navy up to bright blue
//   r 17 dark red      s 18              t 19              u 20
//   v 21               R 22 bright red   y 23 olive gold   Y 24 yellow
//   o 31 brown         k 94 tan          P 29 purple
//
// Item colours (1..31 and 94) are what the snake eats, so every item is drawn in them; no
// sprite uses a deadly colour (199 and above).
#include <stdexcept>
#include <string>

#include "sprites.h"

namespace tipsnake::kit {

namespace {

// Block 1, kind 1: a bottle of beer (12 x 19).
constexpr std::string_view kBeerBottle =
    "....#YY#...."
    "...#yYYy#..."
    "....#yo#...."
    "....#yo#...."
    "....#yo#...."
    "...#oyoo#..."
    "..#ooyoor#.."
    ".#ooyooorr#."
    ".#ooyooorr#."
    ".#RRRRRRRR#."
    ".#WWWWWWWp#."
    ".#WWYYYYWp#."
    ".#WYRRRRYp#."
    ".#WWYYYYWp#."
    ".#WWWWWWWp#."
    ".#RRRRRRRR#."
    ".#ooyooorr#."
    ".#ooyooorr#."
    "..########..";

// Block 2, kind 2: a glass of red wine (12 x 19).
constexpr std::string_view kRedWine =
    "............"
    ".jllllllllj."
    ".l........h."
    ".lW.......h."
    ".lvvvvvvvvh."
    ".lWuuuuuush."
    ".hWuuuuutsh."
    "..hWuuutsh.."
    "..huttttsh.."
    "...hrssrh..."
    "....hrrh...."
    ".....jh....."
    ".....jh....."
    ".....jh....."
    ".....jh....."
    ".....jh....."
    "....jjhh...."
    "..jjlllhhh.."
    ".hhhhhhhhhh.";

// Block 3, kind 3: a mug of beer with a head of foam (12 x 19).
constexpr std::string_view kBeerMug =
    "..pW.Wp....."
    ".pWWWWWWp..."
    "pWWWWWWWWp.."
    "#lWWpWWWl#.."
    "#YYYWYYYY#.."
    "#YyYYYYyo###"
    "#YyYWYYyo#.#"
    "#YyYYYyyo#.#"
    "#YyYYYYyo#.#"
    "#YyYYWYyo#.#"
    "#YyYYYyyo#.#"
    "#YWYYYYyo#.#"
    "#YyYYYYyo###"
    "#YyYYYyyo#.."
    "#YyYYWYyo#.."
    "#YyYYYYyo#.."
    "#yyyyyyoo#.."
    "#llllllll#.."
    "##########..";

// Block 4, kind 4: a blue cocktail with a straw and a slice of lemon (12 x 19).
constexpr std::string_view kBlueCocktail =
    ".......RRR.."
    ".......R...."
    ".......R...."
    ".llllllRlll."
    ".lW....R..h."
    ".l66666R66h."
    ".lW5pW5R55h."
    ".lW5pp5R54h."
    ".lW5555R54h."
    ".lW55pWR44h."
    ".lW55ppR44h."
    ".lW5555R44h."
    ".lW4444R33h."
    ".lW4443R32h."
    ".lW3333322h."
    ".lW2222211h."
    ".l11111111h."
    ".llllllllhh."
    "..hhhhhhhh..";

// Block 5, kind 5: the big stein, a litre of beer (24 x 26). The exit screen zooms it with
// entries 1..5 changed, so its glass (2, 3, 4) and bubbles (1) glow purple there.
constexpr std::string_view kBigStein =
    "........WW..W..........."
    "....WWlWWWWWWlW........."
    "..WWWWWWWWWWWWWWWl......"
    ".jWWWWWWlWWWWWWWWWj....."
    ".#lWWWWWWWWWlWWWWl#....."
    ".#hjlWWWlWWWWWWjlh#....."
    ".#hYYjlYYYjYYYlYYh####.."
    ".#hYYYYYYYYYYYYYyh#ggg##"
    ".#hYWYYYYYYYYYYyoh#...g#"
    ".#hYYYYYYYWYYYYyoh#...g#"
    ".#hYYYYYYYYYYYYyoh#...g#"
    ".#hYYYWYYYYYYYWyoh#...g#"
    ".#hYYYYYYYYYYYYyoh#...g#"
    ".#hYYYYYYYYYYYYyoh#...g#"
    ".#hYWYYYYYYWYYYyoh#...g#"
    ".#hYYYYYYYYYYYYyoh#...g#"
    ".#hYYYYWYYYYYYYyoh#...g#"
    ".#hYYYYYYYYYYYYyoh#...g#"
    ".#hYYYYYYYYYWYYyoh#...g#"
    ".#hYWYYYYYYYYYYyoh#...g#"
    ".#hYYYYYYYYYYYyooh#ggg##"
    ".#hyyyyyyyyyyyyooh####.."
    ".#hhhhhhhhhhhhhhhh#....."
    ".#gggggggggggggggg#....."
    "..################......"
    "........................";

// Block 6: read by the game but never drawn; a cup of coffee for the morning after (21 x 26).
constexpr std::string_view kCoffeeCup =
    "....................."
    "........W....W......."
    ".......W....W........"
    "........W....W......."
    ".........W....W......"
    "........W....W......."
    ".......W....W........"
    "....................."
    "...hhhhhhhhhhhhh....."
    "..hlWWWWWWWWWWWlh...."
    "..hWoooooooooooWh...."
    "..hWkoooooooooo#hhhh."
    "..hlWWWWWWWWWWWlh..jh"
    "..hlWWWWWWWWWWWlh...h"
    "..hlWRRWWWWWWWWlh...h"
    "..hlWRRWWWWWWWWlh..jh"
    "..hlWWWWWWWWWWWlhhhh."
    "...hlWWWWWWWWWlh....."
    "...hllWWWWWWWllh....."
    "....hllllllllhh......"
    ".....hhhhhhhhh......."
    ".hhhhhhhhhhhhhhhhhh.."
    "hlWWWWWWWWWWWWWWWllh."
    ".hhhhhhhhhhhhhhhhhh.."
    "....................."
    ".....................";

// Block 7, kind 6: a burger (16 x 14).
constexpr std::string_view kBurger =
    "................"
    ".....rrrrrr....."
    "...rrkkkkkkrr..."
    "..rkkWkkkkkWkr.."
    ".rkkkkkkWkkkkkr."
    ".rkWkkkkkkkWkor."
    ".roooooooooooor."
    "GLFLLFLLFLLFLLFG"
    ".YYYYYYYYYYYYYY."
    ".rsYrsrsrsYsrsr."
    ".srsrsrsrsrsrsr."
    ".rkkkkkkkkkkkkr."
    "..roooooooooor.."
    "................";

// Block 8, kind 7: a hot dog with mustard (19 x 6).
constexpr std::string_view kHotDog =
    "...kkkkkkkkkkkkk..."
    ".uvkkkWkkkkkWkkkvu."
    "uvRRYRRRYRRRYRRRYvu"
    ".utRRRYRRRYRRRYRtu."
    "..okkkkkkkkkkkkko.."
    "...ooooooooooooo...";

constexpr std::array<std::string_view, kSpriteCount> kArt{kBeerBottle, kRedWine, kBeerMug, kBlueCocktail,
                                                          kBigStein,   kCoffeeCup, kBurger, kHotDog};

}  // namespace

std::array<std::string_view, kSpriteCount> SpriteArt() { return kArt; }

std::uint8_t SpriteArtColour(char letter, bool transparentBlock) {
  switch (letter) {
    case '.': return transparentBlock ? kSpriteTransparentByte : 0;
    case '#': return 2;
    case 'g': return 3;
    case 'h': return 4;
    case 'i': return 5;
    case 'j': return 6;
    case 'l': return 7;
    case 'W': return 8;
    case 'p': return 1;
    case 'n': return 9;
    case 'G': return 16;
    case 'e': return 25;
    case 'f': return 26;
    case 'F': return 27;
    case 'L': return 28;
    case '1': case '2': case '3': case '4': case '5': case '6':
      return static_cast<std::uint8_t>(10 + (letter - '1'));
    case 'r': return 17;
    case 's': return 18;
    case 't': return 19;
    case 'u': return 20;
    case 'v': return 21;
    case 'R': return 22;
    case 'y': return 23;
    case 'Y': return 24;
    case 'o': return 31;
    case 'k': return 94;
    case 'P': return 29;
    default: throw std::logic_error(std::string("unknown letter in a sprite table: ") + letter);
  }
}

}  // namespace tipsnake::kit
