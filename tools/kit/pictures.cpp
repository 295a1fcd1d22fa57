/*
 * Collects the pictures from their builders; the order in the list sets each picture's number, by
 * which others fetch it.
 */
#include "pictures.h"

namespace tipsnake::kit {

std::array<Picture, kPictureCount> BuildPictures(const SpriteBlocks& sprites) {
  return {BuildResultPicture(sprites),    BuildTitlePicture(sprites), BuildPlayfieldPicture(),
          BuildHighScorePicture(sprites), BuildMenuPicture(sprites),  BuildBossPicture(),
          BuildExitPicture(sprites),      BuildInfoPicture(sprites)};
}

}  // namespace tipsnake::kit
