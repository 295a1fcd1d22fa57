/*
 * Puts the VGA, the DMA controller and the Sound Blaster on the ports and joins the machine to its
 * host.
 */
#include "platform/pc.h"

namespace tipsnake {

Pc::Pc(Host& host, std::filesystem::path folder)
    : host_(host), vga_([this] { return host_.Now(); }), files_(std::move(folder)) {
  ports_.Attach(vga_);
  ports_.Attach(dma_);
  ports_.Attach(soundBlaster_);
  host_.Attach(*this);
  console_.SetSink(host_.Console());
}

// The VGA switches first, so the host hears of the mode with its palette already loaded.
void Pc::SetVideoMode(std::uint8_t mode) {
  vga_.SetMode(mode);
  host_.VideoModeSet(mode);
}

}  // namespace tipsnake
