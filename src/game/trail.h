#pragma once
#include <cstdint>

#include "program/program.h"

namespace tipsnake {

// TrailX and TrailY hold 30000 signed 16-bit positions each. They are used as a ring: the
// oldest position sits at GameState::TrailStart, so dropping it moves nothing and a tick costs
// the same at every length. Growth stops at this many positions.
inline constexpr std::int32_t kTrailCapacity = 30000;

struct TrailPoint {
  std::int16_t x = 0, y = 0;
  bool operator==(const TrailPoint&) const = default;
};

// Position i of the trail, 1 the oldest, TrailCount the newest.
TrailPoint TrailPosition(Program& program, std::int32_t i);
// Stores (x, y) as position TrailCount, which the caller has just raised.
void StoreNewestTrailPosition(Program& program, TrailPoint point);
// Forgets the oldest position: position 2 becomes position 1.
void DropOldestTrailPosition(Program& program);

}  // namespace tipsnake
