/*
 * Checks the driver's calls at two levels: the exact port reads and writes they make, and the
 * sound that the emulated card then plays. Detection has to come first, because it fills in the
 * port numbers and the Detected flag, without which the other calls write nothing. Samples come
 * from heap blocks within one DMA page and hold a known pattern, so the recorded transfers can be
 * compared byte by byte with what was in memory.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "dos/services.h"
#include "sound/sound_blaster.h"

namespace tipsnake {
namespace {

using Kind = PortAccess::Kind;

// Builds an entry of an expected port log; for In, the value is what the read returned.
PortAccess Out(std::uint16_t port, std::uint8_t value) { return {Kind::kOut, port, value}; }
PortAccess In(std::uint16_t port, std::uint8_t value) { return {Kind::kIn, port, value}; }

struct SoundBlasterTest : ::testing::Test {
  HeadlessHost host;
  Machine machine{host, "."};
  SoundBlasterDriver driver;

  // A block of the heap filled with a pattern, as the sound bank leaves its samples.
  HeapBlock Sample(std::uint32_t length, std::uint8_t seed) {
    HeapBlock block = machine.heap().AllocateWithinOnePage(length, "test");
    auto bytes = machine.Bytes(block);
    // The seed sets two samples apart, the step of 7 sets neighbours apart, and i / 251 keeps the
    // pattern from repeating every 256 bytes, so a wrong start address or page changes the result.
    for (std::uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return block;
  }
  std::vector<std::uint8_t> BytesOf(const HeapBlock& block) {
    auto bytes = machine.Bytes(block);
    return {bytes.begin(), bytes.end()};
  }
};

TEST_F(SoundBlasterTest, ChoiceTwoResetsTheDspAt0x220AndFindsItsAnswer) {
  machine.ports().StartRecording();
  ASSERT_TRUE(DetectSoundBlaster(machine, driver, 2));
  EXPECT_TRUE(driver.Detected);
  EXPECT_EQ(driver.ResetPort, 0x226);
  EXPECT_EQ(driver.ReadDataPort, 0x22A);
  EXPECT_EQ(driver.WritePort, 0x22C);
  EXPECT_EQ(driver.WriteStatusPort, 0x22C);
  EXPECT_EQ(driver.ReadStatusPort, 0x22E);
  // The write of 1 and then 0 resets the DSP. Bit 7 of the status, set in 0xFF, says that a byte
  // is waiting, and 0xAA is the DSP's answer to a reset.
  EXPECT_EQ(machine.ports().Log(), (std::vector<PortAccess>{Out(0x226, 1), Out(0x226, 0), In(0x22E, 0xFF), In(0x22A, 0xAA)}));
  EXPECT_EQ(host.TicksWaited(), 20 * kTicksPerMillisecond) << "10 ms after each reset write";
}

TEST_F(SoundBlasterTest, NoCardAnswersAtTheOtherPortsNorWithoutAnAudioOutput) {
  // Where nothing decodes, the bus floats at 0xFF: the status bit looks set, the data is no 0xAA.
  for (std::uint8_t choice : {1, 3, 4, 5, 6}) {
    SoundBlasterDriver other;
    machine.ports().StartRecording();
    EXPECT_FALSE(DetectSoundBlaster(machine, other, choice)) << int{choice};
    EXPECT_FALSE(other.Detected);
    // The choice is the middle digit of the port: 3 gives 0x230, with its reset port at 0x236.
    const auto base = static_cast<std::uint16_t>(0x200 + 16 * choice);
    EXPECT_EQ(machine.ports().Log(), (std::vector<PortAccess>{Out(base + 6, 1), Out(base + 6, 0), In(base + 0xE, 0xFF),
                                                         In(base + 0xA, 0xFF)}));
  }
  // A computer without speakers still has the card at 220: it answers and plays unheard.
  HeadlessHost mute;
  mute.SetAudioAvailable(false);
  Machine silentPc(mute, ".");
  SoundBlasterDriver silent;
  EXPECT_TRUE(DetectSoundBlaster(silentPc, silent, 2));
  SpeakerOn(silentPc, silent);
  // Segment 0x3000 with offset 0 is the physical address 0x30000. The call goes through as usual,
  // but a host without audio records no transfer.
  PlaySample(silentPc, silent, {0x3000, 0}, 100, 12500);
  EXPECT_TRUE(mute.SoundRecording().Transfers().empty());
}

TEST_F(SoundBlasterTest, AReadStatusWithoutBitSevenGivesFalseWithoutReadingTheData) {
  struct QuietDevice : PortDevice {
    bool Decodes(std::uint16_t port) const override { return port >= 0x240 && port <= 0x24F; }
    void Out(std::uint16_t, std::uint8_t) override {}
    // 0x7F has bit 7 clear, so detection must give up before it touches the data port.
    std::uint8_t In(std::uint16_t) override { return 0x7F; }
  } quiet;
  machine.ports().Attach(quiet);
  machine.ports().StartRecording();
  EXPECT_FALSE(DetectSoundBlaster(machine, driver, 4));
  EXPECT_EQ(machine.ports().Log(), (std::vector<PortAccess>{Out(0x246, 1), Out(0x246, 0), In(0x24E, 0x7F)}));
  // The device is local to this test while the machine belongs to the fixture and outlives it, so
  // the bus must not keep a reference to it.
  machine.ports().Detach(quiet);
}

TEST_F(SoundBlasterTest, NothingIsWrittenBeforeTheCardIsDetected) {
  const HeapBlock block = Sample(100, 1);
  machine.ports().StartRecording();
  SpeakerOn(machine, driver);
  SpeakerOff(machine, driver);
  WriteDsp(machine, driver, 0x40);
  PlaySample(machine, driver, block.Address(), 100, 12500);
  EXPECT_TRUE(machine.ports().Log().empty());
  EXPECT_TRUE(host.SoundRecording().Transfers().empty());
}

TEST_F(SoundBlasterTest, PlaySampleProgramsDmaChannelOneThenTheDsp) {
  Sample(30000, 0);  // pushes the sample past the first page of the heap
  const HeapBlock block = Sample(7144, 3);
  const std::uint32_t p = block.physical;
  ASSERT_TRUE(DetectSoundBlaster(machine, driver, 2));
  machine.ports().StartRecording();
  PlaySample(machine, driver, block.Address(), 7144, 12500);
  const auto low = static_cast<std::uint8_t>(p & 0xFF), high = static_cast<std::uint8_t>(p >> 8 & 0xFF);
  const auto page = static_cast<std::uint8_t>(p >> 16);
  // Each DSP byte waits for a read of 0x22C with bit 7 clear, here 0x7F; the DMA writes need no
  // such wait. The length goes out less one to both the DMA channel and the DSP: 7144 - 1 = 7143 =
  // 0x1BE7, so 0xE7 and then 0x1B. The DMA channel must be ready before 0x14 starts the transfer.
  EXPECT_EQ(machine.ports().Log(), (std::vector<PortAccess>{
                                  In(0x22C, 0x7F), Out(0x22C, 0xD1),  // speaker on, once the DSP is ready
                                  Out(0x0A, 0x05), Out(0x0C, 0x00), Out(0x0B, 0x49),
                                  Out(0x02, low), Out(0x02, high), Out(0x83, page),
                                  Out(0x03, 0xE7), Out(0x03, 0x1B), Out(0x0A, 0x01),
                                  In(0x22C, 0x7F), Out(0x22C, 0x40), In(0x22C, 0x7F), Out(0x22C, 176),
                                  In(0x22C, 0x7F), Out(0x22C, 0x14), In(0x22C, 0x7F), Out(0x22C, 0xE7),
                                  In(0x22C, 0x7F), Out(0x22C, 0x1B)}));
  const auto& played = host.SoundRecording().Transfers();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].rate, 12500u);
  EXPECT_EQ(played[0].samples, BytesOf(block)) << "the bytes come from the DMA address and page";
}

TEST_F(SoundBlasterTest, TheTimeConstantIsTheLowByteOf256LessAMillionByTheRate) {
  const HeapBlock block = Sample(10, 0);
  ASSERT_TRUE(DetectSoundBlaster(machine, driver, 2));
  struct Case {
    std::uint16_t rate;
    std::uint8_t timeConstant;
    std::uint32_t cardRate;
  };
  // The division drops its remainder, so the card's rate can miss the one asked for. For 11025,
  // 1000000 / 11025 gives 90, the constant is 256 - 90 = 166, and the card plays at 1000000 / 90 =
  // 11111 Hz.
  for (const Case& c : {Case{12500, 176, 12500}, Case{11025, 166, 11111}, Case{22050, 211, 22222}, Case{8000, 131, 8000}}) {
    PlaySample(machine, driver, block.Address(), 10, c.rate);
    EXPECT_EQ(machine.soundBlaster().TimeConstant(), c.timeConstant) << c.rate;
    EXPECT_EQ(host.SoundRecording().Transfers().back().rate, c.cardRate) << c.rate;
  }
}

TEST_F(SoundBlasterTest, ASecondSampleCutsOffTheFirstAndPlaysFromItsStart) {
  const HeapBlock first = Sample(7144, 1), second = Sample(5687, 2);
  ASSERT_TRUE(DetectSoundBlaster(machine, driver, 2));
  PlaySample(machine, driver, first.Address(), 7144, 12500);
  DelayMs(machine, 100);  // 1250 samples at 12500 Hz
  PlaySample(machine, driver, second.Address(), 5687, 12500);
  // 1000 ms give room for 12500 samples, more than the 5687 of the second sample, so it can play
  // to its end.
  DelayMs(machine, 1000);
  const auto& played = host.SoundRecording().Transfers();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_TRUE(played[0].cutOff);
  const std::vector<std::uint8_t> firstBytes = BytesOf(first);
  EXPECT_EQ(played[0].heard, std::vector<std::uint8_t>(firstBytes.begin(), firstBytes.begin() + 1250));
  EXPECT_FALSE(played[1].cutOff);
  EXPECT_EQ(played[1].heard, BytesOf(second)) << "played whole";
  // The difference is exactly the delay: starting a sample takes no time on the emulated clock.
  EXPECT_EQ(played[1].startedAt - played[0].startedAt, 100 * kTicksPerMillisecond);
}

TEST_F(SoundBlasterTest, WithTheSpeakerOffATransferPlaysOnUnheard) {
  const HeapBlock block = Sample(2500, 5);  // 200 ms
  ASSERT_TRUE(DetectSoundBlaster(machine, driver, 2));
  PlaySample(machine, driver, block.Address(), 2500, 12500);
  DelayMs(machine, 40);
  SpeakerOff(machine, driver);
  // 160 ms of the sample remain at the switch, so it ends within this wait. The 500 samples of the
  // first 40 ms were heard; the rest are recorded as 128, the middle of the unsigned 8-bit range
  // and so silence.
  DelayMs(machine, 500);
  const PlayedTransfer& t = host.SoundRecording().Transfers().at(0);
  ASSERT_TRUE(t.Finished());
  const std::vector<std::uint8_t> bytes = BytesOf(block);
  EXPECT_TRUE(std::equal(t.heard.begin(), t.heard.begin() + 500, bytes.begin())) << "heard until the switch";
  EXPECT_TRUE(std::all_of(t.heard.begin() + 500, t.heard.end(), [](std::uint8_t b) { return b == 128; }))
      << "silence after it";
  EXPECT_FALSE(machine.soundBlaster().SpeakerIsOn());
  // The next PlaySample switches it on again.
  PlaySample(machine, driver, block.Address(), 2500, 12500);
  // The sample lasts 200 ms, so this wait lets it finish before the comparison with the whole
  // block.
  DelayMs(machine, 500);
  EXPECT_EQ(host.SoundRecording().Transfers().at(1).heard, bytes);
}

}  // namespace
}  // namespace tipsnake
