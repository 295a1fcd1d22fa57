#pragma once
#include <cstdint>

#include "dos/heap.h"
#include "program/program.h"

namespace tipsnake {

// The closing show: the big stein grows, the exit picture dissolves over it, a key, the diagonal
// wipe; then text mode, the farewell text and the end of the program with exit code 0.
[[noreturn]] void ShowExitScreen(Program& program);

// Draws sprite block 5 enlarged into `target`, the pen starting at (left, top), scaled by
// w / 12 across and h / 19 down.
void ZoomSprite(Program& program, double left, double top, double w, double h, const HeapBlock& target);
// Sets the first 54000 bytes of `target` (rows 0..167 and 240 pixels of row 168) to `value`.
void ClearZoomArea(Program& program, std::uint8_t value, const HeapBlock& target);

}  // namespace tipsnake
