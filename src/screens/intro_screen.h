#pragma once
#include <string_view>

#include "dos/machine.h"
#include "graphics/graphics_state.h"

namespace tipsnake {

inline constexpr std::string_view kLogoFileName = "zlgr2_a1.dat";

// The intro after the switch to graphics: the logo rises through two grey ramps of colours 253
// to 255, then the title picture fades in and waits for a key. Leaves the screen black and
// cleared.
void ShowIntro(Machine& machine, Graphics& graphics);

}  // namespace tipsnake
