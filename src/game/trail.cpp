/*
 * Maps trail positions, numbered from 1 at the oldest, onto a ring of word slots shared by TrailX
 * and TrailY, so one slot number finds both coordinates. The ring moves only through TrailStart;
 * TrailCount is read here but changed by callers.
 */
#include "game/trail.h"

namespace tipsnake {

namespace {

std::uint32_t Slot(const GameState& state, std::int32_t i) {
  // With TrailStart 29999, position 1 is slot 29999 and position 2 wraps to 30000 % 30000 = 0.
  // Needs i of at least 1.
  return static_cast<std::uint32_t>((state.TrailStart + i - 1) % kTrailCapacity);
}

std::int16_t ReadWord(Program& program, const HeapBlock& block, std::uint32_t slot) {
  const auto bytes = program.machine.Bytes(block);
  return static_cast<std::int16_t>(bytes[2 * slot] | (bytes[2 * slot + 1] << 8));
}

void WriteWord(Program& program, const HeapBlock& block, std::uint32_t slot, std::int16_t value) {
  const auto bytes = program.machine.Bytes(block);
  const auto word = static_cast<std::uint16_t>(value);
  bytes[2 * slot] = static_cast<std::uint8_t>(word & 0xFF);
  bytes[2 * slot + 1] = static_cast<std::uint8_t>(word >> 8);
}

}  // namespace

TrailPoint TrailPosition(Program& program, std::int32_t i) {
  const std::uint32_t slot = Slot(program.game, i);
  return {ReadWord(program, program.TrailX, slot), ReadWord(program, program.TrailY, slot)};
}

void StoreNewestTrailPosition(Program& program, TrailPoint point) {
  const std::uint32_t slot = Slot(program.game, program.game.TrailCount);
  WriteWord(program, program.TrailX, slot, point.x);
  WriteWord(program, program.TrailY, slot, point.y);
}

void DropOldestTrailPosition(Program& program) {
  program.game.TrailStart = (program.game.TrailStart + 1) % kTrailCapacity;
}

}  // namespace tipsnake
