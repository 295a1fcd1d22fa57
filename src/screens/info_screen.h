#pragma once
#include "graphics/graphics_state.h"
#include "platform/pc.h"

namespace tipsnake {

// Picture 7 until a key is pressed. Expects a black screen; leaves it black and cleared, with
// the info picture's palette in SavedPaletteB.
void ShowInfoScreen(Pc& pc, Graphics& graphics);

}  // namespace tipsnake
