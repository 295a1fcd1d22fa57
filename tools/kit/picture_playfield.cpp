#include "pictures.h"

namespace tipsnake::kit {

Picture BuildPlayfieldPicture() {
  Canvas canvas = Canvas::Screen();
  ColourTable colours;
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit
