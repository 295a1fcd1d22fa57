#pragma once
#include "dos/machine.h"
#include "graphics/graphics_state.h"

namespace tipsnake {

// Picture 7 until a key is pressed. Expects a black screen; leaves it black and cleared, with
// the info picture's palette in SavedPaletteB.
void ShowInfoScreen(Machine& machine, Graphics& graphics);

}  // namespace tipsnake
