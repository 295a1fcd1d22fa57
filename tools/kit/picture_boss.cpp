#include "pictures.h"

namespace tipsnake::kit {

Picture BuildBossPicture() {
  Canvas canvas = Canvas::Screen();
  ColourTable colours;
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit
