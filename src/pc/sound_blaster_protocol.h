#pragma once
#include <cstdint>

// What the Sound Blaster's DSP and its driver agree on: the ports above the card's base address
// and the command bytes the game sends.
namespace tipsnake::dsp {

inline constexpr std::uint16_t kResetOffset = 0x06;       // write 1, then 0
inline constexpr std::uint16_t kReadDataOffset = 0x0A;    // the DSP's answers
inline constexpr std::uint16_t kWriteOffset = 0x0C;       // commands and data; read: bit 7 = busy
inline constexpr std::uint16_t kReadStatusOffset = 0x0E;  // bit 7 = an answer is waiting

inline constexpr std::uint8_t kResetAnswer = 0xAA;
inline constexpr std::uint8_t kSetTimeConstant = 0x40;
inline constexpr std::uint8_t kSingleCycleDmaOutput = 0x14;
inline constexpr std::uint8_t kSpeakerOn = 0xD1;
inline constexpr std::uint8_t kSpeakerOff = 0xD3;

}  // namespace tipsnake::dsp
