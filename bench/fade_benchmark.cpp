#include <benchmark/benchmark.h>

#include "backends/headless/headless_host.h"
#include "graphics/palettes.h"

namespace tipsnake {
namespace {

// The work of a fade without its waits (the headless clock does not sleep): 64 passes of 256 DAC
// reads and 256 DAC writes each through the emulated ports.
void FadeInPasses(benchmark::State& state) {
  HeadlessHost host;
  Machine machine(host, ".");
  PaletteStores stores;
  stores.SavedPaletteA.fill({63, 63, 63});
  for (auto _ : state) {
    machine.vga().DacForInspection().fill({});
    FadeInToA(machine, stores, 1);
  }
  state.counters["per_pass"] = benchmark::Counter(static_cast<double>(state.iterations()) * 64,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FadeInPasses);

}  // namespace
}  // namespace tipsnake
