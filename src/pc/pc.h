#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "pc/audio_output.h"
#include "pc/clock.h"
#include "pc/dma_controller.h"
#include "pc/keyboard_buffer.h"
#include "pc/memory.h"
#include "pc/port_bus.h"
#include "pc/sound_blaster_card.h"
#include "pc/vga.h"

namespace tipsnake {

// The emulated PC's hardware: the first megabyte of memory with the display window, the I/O
// ports with the VGA, the DMA controller and the Sound Blaster behind them, and the BIOS
// keyboard buffer. Its clock and its speakers are given to it: `now` is the time in dot-clock
// ticks, `speakers` the output the card plays to (asked for when the program first talks to the
// card; null means the card plays unheard: it answers on its ports all the same).
class Pc {
 public:
  Pc(std::function<Ticks()> now, std::function<AudioOutput*()> speakers);
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  PhysicalMemory& memory() { return memory_; }
  PortBus& ports() { return ports_; }
  Vga& vga() { return vga_; }
  KeyboardBuffer& keyboard() { return keyboard_; }
  DmaController& dma() { return dma_; }
  SoundBlasterCard& soundBlaster() { return soundBlaster_; }

  // The 65536 bytes of the display window at segment 0xA000.
  std::span<std::uint8_t> DisplayWindow() { return memory_.Range(kDisplayWindowAddress, kDisplayWindowSize); }

 private:
  PhysicalMemory memory_;
  PortBus ports_;
  Vga vga_;
  KeyboardBuffer keyboard_;
  DmaController dma_{memory_};
  SoundBlasterCard soundBlaster_;
};

}  // namespace tipsnake
