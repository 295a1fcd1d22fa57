#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/dma_controller.h"
#include "platform/dos_files.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/memory.h"
#include "platform/port_bus.h"
#include "platform/random_generator.h"
#include "platform/sound_blaster_card.h"
#include "platform/text_console.h"
#include "platform/vga.h"

namespace tipsnake {

// The emulated PC that the game runs on: memory with the display window, the I/O ports with the
// VGA behind them, the BIOS keyboard buffer, the text console, the heap, the files of the game's
// folder and the run time's random generator. Its clock and its input come from the Host.
// The DMA controller and the Sound Blaster sit on the ports too; the card's sound goes to the
// Host's audio output.
class Pc {
 public:
  Pc(Host& host, std::filesystem::path folder);
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Host& host() { return host_; }
  PhysicalMemory& memory() { return memory_; }
  PortBus& ports() { return ports_; }
  Vga& vga() { return vga_; }
  KeyboardBuffer& keyboard() { return keyboard_; }
  TextConsole& console() { return console_; }
  Heap& heap() { return heap_; }
  DosFiles& files() { return files_; }
  RandomGenerator& random() { return random_; }
  DmaController& dma() { return dma_; }
  SoundBlasterCard& soundBlaster() { return soundBlaster_; }

  // The 65536 bytes of the display window at segment 0xA000.
  std::span<std::uint8_t> DisplayWindow() { return memory_.Range(kDisplayWindowAddress, kDisplayWindowSize); }
  // The bytes of a heap block.
  std::span<std::uint8_t> Bytes(const HeapBlock& block) { return memory_.Range(block.physical, block.size); }

  Ticks Now() { return host_.Now(); }
  // The BIOS video mode set (interrupt 0x10, function 0).
  void SetVideoMode(std::uint8_t mode);

  // The scan code of an extended key whose leading 0 GetKey has already returned.
  bool HasPendingScanCode() const { return pendingScanCode_ != 0; }
  std::uint8_t TakePendingScanCode() {
    const std::uint8_t code = pendingScanCode_;
    pendingScanCode_ = 0;
    return code;
  }
  void SetPendingScanCode(std::uint8_t code) { pendingScanCode_ = code; }

 private:
  Host& host_;
  PhysicalMemory memory_;
  PortBus ports_;
  Vga vga_;
  KeyboardBuffer keyboard_;
  TextConsole console_;
  Heap heap_;
  DosFiles files_;
  RandomGenerator random_;
  DmaController dma_{memory_};
  SoundBlasterCard soundBlaster_{dma_, [this] { return host_.Audio(); }};
  std::uint8_t pendingScanCode_ = 0;
};

}  // namespace tipsnake
