// SPDX-License-Identifier: MIT
// A whole new game on the shipped sample data, file reading included, beside its aim and the
// figure measured before the reader was reworked, on the tree of that time.
#include "fake_panels.h"
#include "game.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace quorvane;

namespace {

void BM_NewGameOnSampleData(benchmark::State& bench)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(QUORVANE_SAMPLE_DATA).parent_path());
    LinePanel memo6("Memo6");
    std::uint32_t seed = 1;
    Game game([&seed] { return seed++; });
    game.attach_panels({nullptr, nullptr, nullptr, &memo6, nullptr});
    for (auto _ : bench) {
        game.start_new_game();
        benchmark::DoNotOptimize(game.state.country_estimated);
    }
    std::filesystem::current_path(previous);
    bench.SetLabel("aim: at most 12 us; before the reader's rework (issue 17): 24-33 us");
}

} // namespace

BENCHMARK(BM_NewGameOnSampleData)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
