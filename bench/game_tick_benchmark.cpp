#include <benchmark/benchmark.h>

#include <vector>

#include "game/game_loop.h"
#include "game/playfield_fixture.h"

namespace tipsnake {
namespace {

using testing::GameTable;

// Ticks of a game with the trail at its full length (the argument), on the test machine, whose
// retrace wait only moves the virtual clock. The head is put on a long path that covers most of
// a plain walled field, one new pixel a tick, so the head never meets the trail; no item is
// placed, so every tick does the same work: keys, move, collision, head and tail, the ramp's
// rotation, the timers and the retrace.
void GameTick(benchmark::State& state) {
  const auto length = static_cast<std::int32_t>(state.range(0));
  const testing::Playfield field = testing::WalledField();
  GameTable table(testing::StartingWith(testing::kSpaceKey), field);
  table.Start();
  const std::vector<TrailPoint> path = testing::FreePath(field, 2, 180);
  if (path.size() <= static_cast<std::size_t>(length)) {
    state.SkipWithError("the path is shorter than the trail");
    return;
  }
  table.program.game.TrailLength = length;
  std::size_t next = 0;
  const auto tick = [&] {
    table.HoldItemsBack();
    const bool over = table.TickTo(path[next]);
    next = (next + 1) % path.size();
    return over;
  };
  for (std::int32_t i = 0; i < length + 100; ++i) {
    if (tick()) {
      state.SkipWithError("the snake ran into something while its trail grew");
      return;
    }
  }
  if (table.program.game.TrailCount != length - 1) {
    state.SkipWithError("the trail did not reach its length");
    return;
  }
  for (auto _ : state) {
    if (tick()) {
      state.SkipWithError("the snake ran into something");
      break;
    }
  }
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(GameTick)->Arg(30)->Arg(3000)->Arg(30000);

}  // namespace
}  // namespace tipsnake
