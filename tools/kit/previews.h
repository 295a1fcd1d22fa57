#pragma once
#include "canvas.h"
#include "colours.h"
#include "data_set.h"

namespace tipsnake::kit {

// Pictures of the data set as the player sees them, for looking at the art (not read back by
// pack). Each comes with the palette in force on its screen.
struct Preview {
  Canvas canvas = Canvas::Screen();
  ColourTable colours;
};

// The exit screen at its end: picture 6 dissolved over the zoomed big stein.
Preview ExitScreenPreview(const DataSet& data);
// A moment of play, made up: the playfield with a few items, a snake and the readout, drawn
// with the game's colours and fonts.
Preview PlayScenePreview(const DataSet& data);

}  // namespace tipsnake::kit
