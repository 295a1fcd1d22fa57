#include <benchmark/benchmark.h>

#include "graphics/palettes.h"
#include "platform/headless/headless_host.h"

namespace tipsnake {
namespace {

// The work of a fade without its waits (the headless clock does not sleep): 64 passes of 256 DAC
// reads and 256 DAC writes each through the emulated ports.
void FadeInPasses(benchmark::State& state) {
  HeadlessHost host;
  Pc pc(host, ".");
  PaletteStores stores;
  stores.SavedPaletteA.fill({63, 63, 63});
  for (auto _ : state) {
    pc.vga().DacForInspection().fill({});
    FadeInToA(pc, stores, 1);
  }
  state.counters["per_pass"] = benchmark::Counter(static_cast<double>(state.iterations()) * 64,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FadeInPasses);

}  // namespace
}  // namespace tipsnake
