#include "pictures.h"

namespace tipsnake::kit {

Picture BuildHighScorePicture(const SpriteBlocks& /*sprites*/) {
  Canvas canvas = Canvas::Screen();
  ColourTable colours;
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit
