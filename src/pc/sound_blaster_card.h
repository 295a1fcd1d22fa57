#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "pc/audio_output.h"
#include "pc/dma_controller.h"
#include "pc/port_bus.h"

namespace tipsnake {

// A Sound Blaster at its factory setting, base port 0x220, playing 8-bit sound on DMA channel 1.
// Its digital sound processor (DSP) is reached through four ports:
//   base + 0x06  reset (write 1, then 0)
//   base + 0x0A  read data
//   base + 0x0C  write command or data; read: bit 7 set while the DSP is busy
//   base + 0x0E  read status: bit 7 set while a byte waits on the read-data port
// Commands understood: 0x40 tc (time constant: 1000000 / (256 - tc) samples a second),
// 0x14 low high (play low + 256 * high + 1 bytes by DMA, once), 0xD1 and 0xD3 (speaker on, off).
// Its sound goes to the host's audio output; where the host has none, the card answers all the
// same and plays unheard.
class SoundBlasterCard : public PortDevice {
 public:
  static constexpr std::uint16_t kBasePort = 0x220;
  static constexpr int kDmaChannel = 1;
  static constexpr std::uint8_t kResetAnswer = 0xAA;

  // `output` is asked at each reset and command which audio output there is (the host opens it
  // when first asked); null: none, and the card plays unheard.
  SoundBlasterCard(DmaController& dma, std::function<AudioOutput*()> output)
      : dma_(dma), output_(std::move(output)) {}

  bool Decodes(std::uint16_t port) const override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t In(std::uint16_t port) override;

  bool SpeakerIsOn() const { return speakerOn_; }
  std::uint8_t TimeConstant() const { return timeConstant_; }
  // The sample rate the time constant gives, rounded to whole samples a second.
  std::uint32_t SampleRate() const;

 private:
  void Reset();
  void TakeDspByte(std::uint8_t value);
  void RunCommand();

  DmaController& dma_;
  std::function<AudioOutput*()> output_;
  bool inReset_ = false;
  std::optional<std::uint8_t> readData_;
  std::uint8_t lastReadData_ = 0xFF;
  std::uint8_t command_ = 0;  // 0: waiting for a command
  std::array<std::uint8_t, 2> arguments_{};
  int argumentsTaken_ = 0;
  std::uint8_t timeConstant_ = 0;
  bool speakerOn_ = false;
};

}  // namespace tipsnake
