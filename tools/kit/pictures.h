#pragma once
#include <array>

#include "canvas.h"
#include "colours.h"
#include "data_set.h"

namespace tipsnake::kit {

using SpriteBlocks = std::array<Bytes, kSpriteCount>;

// The eight archive pictures, each from its own file; some show the sprites.
std::array<Picture, kPictureCount> BuildPictures(const SpriteBlocks& sprites);

Picture BuildResultPicture(const SpriteBlocks& sprites);      // 0, shown in the game palette
Picture BuildTitlePicture(const SpriteBlocks& sprites);       // 1
Picture BuildPlayfieldPicture();                              // 2
Picture BuildHighScorePicture(const SpriteBlocks& sprites);   // 3
Picture BuildMenuPicture(const SpriteBlocks& sprites);        // 4
Picture BuildBossPicture();                                   // 5
Picture BuildExitPicture(const SpriteBlocks& sprites);        // 6, shown in the game palette
Picture BuildInfoPicture(const SpriteBlocks& sprites);        // 7

// The screen as the exit screen's zoom of block 5 leaves it: the last of its 60 frames, which
// the exit picture dissolves over (its colours 0 and 254 let it show through).
Canvas LastExitZoomFrame(const Bytes& bigStein);

inline Picture MakePicture(const Canvas& canvas, const ColourTable& colours) {
  Picture picture;
  picture.palette = colours.Block();
  picture.pixels = canvas.pixels();
  return picture;
}

}  // namespace tipsnake::kit
