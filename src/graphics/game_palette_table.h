#pragma once
#include <array>
#include <cstdint>

namespace tipsnake {

struct GamePaletteEntry {
  std::uint8_t index, red, green, blue;
};

// The game's fixed colours, in the order they are written: the item colours 1..34, then the
// snake ramp 199..219, which runs from pure blue through white at 209 back to pure blue.
inline constexpr std::array<GamePaletteEntry, 55> GamePaletteTable = {{
    {1, 63, 55, 55},   {2, 25, 25, 25},   {3, 32, 32, 32},   {4, 40, 40, 40},   {5, 45, 45, 45},
    {6, 50, 50, 50},   {7, 56, 56, 56},   {8, 63, 63, 63},   {9, 0, 32, 0},     {10, 0, 0, 32},
    {11, 0, 0, 40},    {12, 0, 0, 45},    {13, 0, 0, 50},    {14, 0, 0, 56},    {15, 0, 0, 63},
    {16, 0, 40, 0},    {17, 37, 0, 0},    {18, 45, 0, 0},    {19, 50, 0, 0},    {20, 55, 0, 0},
    {21, 60, 0, 0},    {22, 63, 0, 0},    {23, 57, 54, 0},   {24, 63, 61, 8},   {25, 0, 45, 0},
    {26, 0, 50, 0},    {27, 0, 56, 0},    {28, 0, 63, 0},    {29, 51, 0, 63},   {30, 63, 0, 0},
    {31, 53, 28, 0},   {32, 63, 0, 25},   {33, 55, 55, 55},  {34, 18, 18, 18},
    {199, 0, 0, 63},   {200, 6, 6, 63},   {201, 13, 13, 63}, {202, 19, 19, 63}, {203, 25, 25, 63},
    {204, 32, 32, 63}, {205, 38, 38, 63}, {206, 44, 44, 63}, {207, 50, 50, 63}, {208, 58, 58, 63},
    {209, 63, 63, 63}, {210, 58, 58, 63}, {211, 50, 50, 63}, {212, 44, 44, 63}, {213, 38, 38, 63},
    {214, 32, 32, 63}, {215, 25, 25, 63}, {216, 19, 19, 63}, {217, 13, 13, 63}, {218, 6, 6, 63},
    {219, 0, 0, 63},
}};

// The snake ramp's first and last entry; every colour above 198 is deadly to the snake's head.
inline constexpr std::uint8_t kSnakeRampFirst = 199;
inline constexpr std::uint8_t kSnakeRampLast = 219;

}  // namespace tipsnake
