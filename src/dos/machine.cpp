/*
 * Wires the host to the emulated PC, which asks it for time and audio through callbacks; mode
 * changes reach both.
 */
#include "dos/machine.h"

namespace tipsnake {

Machine::Machine(Host& host, std::filesystem::path folder)
    : host_(host), pc_([this] { return host_.Now(); }, [this] { return host_.Audio(); }), files_(std::move(folder)) {
  host_.Attach(*this);
  console_.SetSink(host_.Console());
}

void Machine::SetVideoMode(std::uint8_t mode) {
  pc_.vga().SetMode(mode);
  host_.VideoModeSet(mode);
}

}  // namespace tipsnake
