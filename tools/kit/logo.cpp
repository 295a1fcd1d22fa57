#include "logo.h"

namespace tipsnake::kit {

Bytes BuildLogo() { return Bytes(kLogoBytes, 0); }

}  // namespace tipsnake::kit
