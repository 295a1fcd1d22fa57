#pragma once
#include "graphics/large_font.h"
#include "graphics/palettes.h"
#include "graphics/picture_archive.h"
#include "graphics/small_font.h"
#include "graphics/sprite_set.h"

namespace tipsnake {

// Everything the graphics keep for the whole run: the palette stores, the selected picture and
// the two picture buffers, the sprites and the pens of the two fonts.
struct Graphics {
  PaletteStores palettes;
  PictureBuffers pictures;
  SpriteSet sprites;
  SmallTextPen smallPen;
  LargeTextPen largePen;
};

}  // namespace tipsnake
