#pragma once
#include <cstdint>

#include "dos/machine.h"
#include "pc/memory.h"

namespace tipsnake {

// The Sound Blaster driver's state: the card's five ports, set from the base port the user
// chose, and whether the card answered.
struct SoundBlasterDriver {
  std::uint16_t ResetPort = 0;
  std::uint16_t ReadDataPort = 0;
  std::uint16_t WritePort = 0;        // commands and data, written
  std::uint16_t WriteStatusPort = 0;  // read: bit 7 set while the DSP is busy
  std::uint16_t ReadStatusPort = 0;   // read: bit 7 set while a byte waits on the read-data port
  bool Detected = false;
};

// Sets the ports for base 0x200 + 16 * choice (choice 1..6), resets the DSP and tells whether
// it answered 0xAA. True also marks the card detected.
bool DetectSoundBlaster(Machine& machine, SoundBlasterDriver& driver, std::uint8_t choice);

// Without a detected card these do nothing.
// Waits until the DSP is ready and sends it one byte.
void WriteDsp(Machine& machine, const SoundBlasterDriver& driver, std::uint8_t value);
void SpeakerOn(Machine& machine, const SoundBlasterDriver& driver);
void SpeakerOff(Machine& machine, const SoundBlasterDriver& driver);
// Starts playing `length` unsigned 8-bit mono samples at `address` (which must lie within one
// 64 KB page) by a single-cycle DMA transfer on channel 1, and returns at once. A sample still
// playing is cut off.
void PlaySample(Machine& machine, const SoundBlasterDriver& driver, SegmentOffset address, std::uint16_t length,
                std::uint16_t rate);

}  // namespace tipsnake
