/*
 * Attaches the three devices to the bus by address, which is why a Pc must not be copied.
 */
#include "pc/pc.h"

namespace tipsnake {

Pc::Pc(std::function<Ticks()> now, std::function<AudioOutput*()> speakers)
    : vga_(std::move(now)), soundBlaster_(dma_, std::move(speakers)) {
  ports_.Attach(vga_);
  ports_.Attach(dma_);
  ports_.Attach(soundBlaster_);
}

}  // namespace tipsnake
