/*
 * Drives the emulated Sound Blaster and DMA controller through raw port writes, without the
 * driver, to pin down what the hardware model itself does. Samples are placed in memory, the DSP
 * is reset, DMA channel 1 is programmed, and a DSP command then starts a transfer that the host
 * records.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "dos/services.h"

namespace tipsnake {
namespace {

// The emulated card and DMA controller, driven port by port.
struct SoundBlasterCardTest : ::testing::Test {
  HeadlessHost host;
  Machine machine{host, "."};
  PortBus& ports = machine.ports();

  void ResetDsp() {
    ports.Out(0x226, 1);
    ports.Out(0x226, 0);
  }
  void Dsp(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) ports.Out(0x22C, b);
  }
  // The channel is masked while it is set up and unmasked last. Writing 0x0C resets the byte
  // flip-flop, needed because the low and high bytes of address and count go through the same
  // port. The count is one less than the number of bytes.
  void ProgramChannelOne(std::uint32_t physical, std::uint16_t count) {
    ports.Out(0x0A, 0x05);
    ports.Out(0x0C, 0x00);
    ports.Out(0x0B, 0x49);
    ports.Out(0x02, static_cast<std::uint8_t>(physical & 0xFF));
    ports.Out(0x02, static_cast<std::uint8_t>(physical >> 8 & 0xFF));
    ports.Out(0x83, static_cast<std::uint8_t>(physical >> 16));
    ports.Out(0x03, static_cast<std::uint8_t>(count & 0xFF));
    ports.Out(0x03, static_cast<std::uint8_t>(count >> 8));
    ports.Out(0x0A, 0x01);
  }
  void Fill(std::uint32_t physical, std::uint32_t size) {
    auto bytes = machine.memory().Range(physical, size);
    for (std::uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((physical + i) * 13 >> 3);
  }
  std::vector<std::uint8_t> MemoryAt(std::uint32_t physical, std::uint32_t size) {
    auto bytes = machine.memory().Range(physical, size);
    return {bytes.begin(), bytes.end()};
  }
  const std::vector<PlayedTransfer>& Played() { return host.SoundRecording().Transfers(); }
};

TEST_F(SoundBlasterCardTest, AResetOffersOneAnswerOnTheReadDataPort) {
  EXPECT_EQ(ports.In(0x22E) & 0x80, 0) << "nothing waits before a reset";
  ports.Out(0x226, 1);
  EXPECT_EQ(ports.In(0x22E) & 0x80, 0) << "still held in reset";
  ports.Out(0x226, 0);
  EXPECT_EQ(ports.In(0x22E) & 0x80, 0x80);
  EXPECT_EQ(ports.In(0x22A), 0xAA);
  EXPECT_EQ(ports.In(0x22E) & 0x80, 0) << "the answer was taken";
  EXPECT_EQ(ports.In(0x22C) & 0x80, 0) << "never busy";
}

TEST_F(SoundBlasterCardTest, TheAddressCounterWrapsWithinItsPage) {
  Fill(0x30000, 0x10000);
  ResetDsp();
  // A count of 31 means 32 bytes: 16 up to 0x3FFFF, then 16 from 0x30000.
  ProgramChannelOne(0x3FFF0, 31);
  // 0xD1 turns the speaker on, 0x40 sets the time constant, where 176 gives 1000000 / (256 - 176)
  // = 12500 Hz, and 0x14 starts the transfer, followed by its length less one, low byte first.
  Dsp({0xD1, 0x40, 176, 0x14, 31, 0});
  ASSERT_EQ(Played().size(), 1u);
  std::vector<std::uint8_t> expected = MemoryAt(0x3FFF0, 16);
  const std::vector<std::uint8_t> wrapped = MemoryAt(0x30000, 16);
  expected.insert(expected.end(), wrapped.begin(), wrapped.end());
  EXPECT_EQ(Played()[0].samples, expected) << "the page register does not count on to 0x40000";
  EXPECT_EQ(ports.In(0x08) & 0x02, 0x02) << "channel 1 reached its terminal count";
}

TEST_F(SoundBlasterCardTest, TheDspPlaysNoMoreThanTheDmaChannelGives) {
  Fill(0x20000, 100);
  ResetDsp();
  ProgramChannelOne(0x20000, 9);
  Dsp({0xD1, 0x40, 176, 0x14, 99, 0});
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_EQ(Played()[0].samples, MemoryAt(0x20000, 10)) << "the channel counted ten bytes, the DSP wanted 100";
  // A masked channel gives nothing: the new command still cuts off the old sound.
  ProgramChannelOne(0x20000, 99);
  ports.Out(0x0A, 0x05);
  Dsp({0x14, 99, 0});
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_TRUE(Played()[0].cutOff);
}

TEST_F(SoundBlasterCardTest, AResetStopsTheTransferAndTheSpeaker) {
  Fill(0x20000, 5000);
  ResetDsp();
  ProgramChannelOne(0x20000, 4999);
  // 0x87 and 0x13 form 0x1387, or 4999, for 5000 samples. They last 400 ms, so the reset after 80
  // ms falls inside the transfer.
  Dsp({0xD1, 0x40, 176, 0x14, 0x87, 0x13});
  EXPECT_TRUE(machine.soundBlaster().SpeakerIsOn());
  DelayMs(machine, 80);  // 1000 samples
  ResetDsp();
  DelayMs(machine, 1000);
  EXPECT_TRUE(Played()[0].cutOff);
  EXPECT_EQ(Played()[0].heard.size(), 1000u);
  EXPECT_FALSE(machine.soundBlaster().SpeakerIsOn());
}

}  // namespace
}  // namespace tipsnake
