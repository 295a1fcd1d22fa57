#pragma once
#include "data_set.h"

namespace tipsnake::kit {

// The intro logo in colours 0, 253, 254 and 255 only. The intro lights 255 and 253 in the first
// ramp, then brings 254 up while 253 goes dark: 255 is what stays, 253 what the second ramp
// takes away, 254 what it brings.
Bytes BuildLogo();

}  // namespace tipsnake::kit
