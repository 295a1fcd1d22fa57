#pragma once
#include <cstdint>
#include <vector>

namespace tipsnake {

// Where the sound card's output goes: the speakers of the desktop, or the headless machine's
// record. The card hands over each DMA transfer whole when it starts it.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Starts playing these unsigned 8-bit mono samples at `rate` samples per second, from the first
  // one, at once; whatever was playing stops here. An empty transfer just stops the sound.
  virtual void StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) = 0;
  // Stops whatever is playing (the card was reset).
  virtual void StopTransfer() = 0;
  // The card's speaker switch: while it is off a transfer plays on unheard.
  virtual void SetSpeaker(bool on) = 0;
};

}  // namespace tipsnake
