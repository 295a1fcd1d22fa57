#include "pc/sound_blaster_card.h"

#include "pc/sound_blaster_protocol.h"

namespace tipsnake {

namespace {

using dsp::kReadDataOffset;
using dsp::kReadStatusOffset;
using dsp::kResetOffset;
using dsp::kWriteOffset;

// Unused bits of the status ports read as 1, as on the card.
constexpr std::uint8_t kStatusBit7Clear = 0x7F;
constexpr std::uint8_t kStatusBit7Set = 0xFF;

int ArgumentsOf(std::uint8_t command) {
  switch (command) {
    case dsp::kSetTimeConstant: return 1;
    case dsp::kSingleCycleDmaOutput: return 2;
    default: return 0;
  }
}

}  // namespace

// The card sits at 220 whether or not the computer has speakers: without an audio output it
// answers and plays its transfers unheard.
bool SoundBlasterCard::Decodes(std::uint16_t port) const { return port >= kBasePort && port <= kBasePort + 0x0F; }

std::uint32_t SoundBlasterCard::SampleRate() const {
  const std::uint32_t divisor = 256u - timeConstant_;
  return (1000000u + divisor / 2) / divisor;
}

void SoundBlasterCard::Out(std::uint16_t port, std::uint8_t value) {
  switch (port - kBasePort) {
    case kResetOffset:
      // The DSP is held in reset while bit 0 is 1 and starts again when it drops to 0.
      if (value & 1) {
        inReset_ = true;
      } else if (inReset_) {
        inReset_ = false;
        Reset();
      }
      break;
    case kWriteOffset:
      if (!inReset_) TakeDspByte(value);
      break;
    default: break;  // mixer and FM ports: not fitted on this card
  }
}

std::uint8_t SoundBlasterCard::In(std::uint16_t port) {
  switch (port - kBasePort) {
    case kReadDataOffset:
      // Reading takes the waiting byte; with none waiting the port repeats the last one.
      if (readData_) {
        lastReadData_ = *readData_;
        readData_.reset();
      }
      return lastReadData_;
    // The emulated DSP takes every byte the moment it is written, so it is never busy.
    case kWriteOffset: return kStatusBit7Clear;
    case kReadStatusOffset: return readData_ ? kStatusBit7Set : kStatusBit7Clear;
    default: return 0xFF;
  }
}

void SoundBlasterCard::Reset() {
  // A reset stops the transfer, switches the speaker off and forgets a half-sent command. The
  // real DSP needs about 100 microseconds before it offers 0xAA; here it is there at once.
  command_ = 0;
  argumentsTaken_ = 0;
  speakerOn_ = false;
  if (AudioOutput* output = output_()) {
    output->StopTransfer();
    output->SetSpeaker(false);
  }
  readData_ = kResetAnswer;
}

void SoundBlasterCard::TakeDspByte(std::uint8_t value) {
  if (command_ == 0) {
    command_ = value;
    argumentsTaken_ = 0;
  } else {
    arguments_[static_cast<std::size_t>(argumentsTaken_++)] = value;
  }
  if (argumentsTaken_ == ArgumentsOf(command_)) {
    RunCommand();
    command_ = 0;
  }
}

void SoundBlasterCard::RunCommand() {
  AudioOutput* output = output_();
  switch (command_) {
    case dsp::kSetTimeConstant: timeConstant_ = arguments_[0]; break;
    case dsp::kSingleCycleDmaOutput: {
      // A new transfer command cuts off the one playing. The card takes the whole block from the
      // DMA channel at once: the game never changes a block while it plays, so what reaches the
      // speaker is the same as if it fetched byte by byte.
      const std::size_t length = static_cast<std::size_t>(arguments_[0] | arguments_[1] << 8) + 1;
      std::vector<std::uint8_t> samples = dma_.TransferToDevice(kDmaChannel, length);
      if (output) output->StartTransfer(std::move(samples), SampleRate());
      break;
    }
    case dsp::kSpeakerOn:
    case dsp::kSpeakerOff:
      speakerOn_ = command_ == dsp::kSpeakerOn;
      if (output) output->SetSpeaker(speakerOn_);
      break;
    default: break;  // other commands (version, mixer, ADPCM, ...) are not fitted on this card
  }
}

}  // namespace tipsnake
