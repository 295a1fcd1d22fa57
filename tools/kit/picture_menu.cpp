#include "pictures.h"

namespace tipsnake::kit {

Picture BuildMenuPicture(const SpriteBlocks& /*sprites*/) {
  Canvas canvas = Canvas::Screen();
  ColourTable colours;
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit
