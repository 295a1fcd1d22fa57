#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

#include "backends/host.h"
#include "dos/dos_files.h"
#include "dos/heap.h"
#include "dos/random_generator.h"
#include "dos/text_console.h"
#include "pc/pc.h"

namespace tipsnake {

// The machine the game runs on: the emulated PC, and what DOS and the run-time library keep on
// it for the program: the text console, the heap, the files of the game's folder, the random
// generator and the scan code an extended key still owes. Its clock, its input and its outputs
// come from the Host. The PC's parts are reached through it, as the program reaches them.
class Machine {
 public:
  Machine(Host& host, std::filesystem::path folder);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host() { return host_; }
  Pc& pc() { return pc_; }
  PhysicalMemory& memory() { return pc_.memory(); }
  PortBus& ports() { return pc_.ports(); }
  Vga& vga() { return pc_.vga(); }
  KeyboardBuffer& keyboard() { return pc_.keyboard(); }
  DmaController& dma() { return pc_.dma(); }
  SoundBlasterCard& soundBlaster() { return pc_.soundBlaster(); }
  TextConsole& console() { return console_; }
  Heap& heap() { return heap_; }
  DosFiles& files() { return files_; }
  RandomGenerator& random() { return random_; }

  // The 65536 bytes of the display window at segment 0xA000.
  std::span<std::uint8_t> DisplayWindow() { return pc_.DisplayWindow(); }
  // The bytes of a heap block.
  std::span<std::uint8_t> Bytes(const HeapBlock& block) { return pc_.memory().Range(block.physical, block.size); }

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
  Pc pc_;
  TextConsole console_;
  Heap heap_;
  DosFiles files_;
  RandomGenerator random_;
  std::uint8_t pendingScanCode_ = 0;
};

}  // namespace tipsnake
