// SPDX-License-Identifier: MIT
// The allocation's cost per cycle against a loop that only draws the same two countries per
// cycle from the same generator: compare the "cycles" rates of one run.
#include "game.h"
#include "game_state.h"
#include "initial_allocation.h"
#include "random_generator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

using namespace quorvane;

namespace {

constexpr std::uint32_t seed = 20131;

// The capacities of the shipped sample data, from one new game run outside the timing.
std::vector<double> sample_capacities()
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(QUORVANE_SAMPLE_DATA).parent_path());
    Game game([] { return seed; });
    game.start_new_game();
    std::filesystem::current_path(previous);
    return {game.state.country_capacity.begin(), game.state.country_capacity.end()};
}

GameState state_with(const std::vector<double>& capacities)
{
    GameState state;
    state.invest = invest_at_new_game;
    for (int i = 1; i <= countries; ++i)
        state.country_capacity[i] = i <= static_cast<int>(capacities.size()) ? capacities[i - 1] : 0.0;
    return state;
}

// Cycles a run took, told by how far its generator moved: two draws a cycle.
std::int64_t cycles_between(std::uint32_t start, std::uint32_t end)
{
    RandomGenerator g(start);
    std::int64_t draws = 0;
    while (g.seed() != end) {
        g.draw_country();
        ++draws;
    }
    return draws / 2;
}

void run_allocation(benchmark::State& bench, const std::vector<double>& capacities)
{
    const GameState start = state_with(capacities);
    const std::int32_t target = allocation_target(start);
    std::int64_t cycles = 0;
    for (auto _ : bench) {
        GameState state = start;
        RandomGenerator generator(seed);
        run_initial_allocation(state, target, generator);
        benchmark::DoNotOptimize(state.country_estimated);
        if (cycles == 0)
            cycles = cycles_between(seed, generator.seed());
    }
    bench.counters["cycles"] = benchmark::Counter(static_cast<double>(cycles),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    bench.counters["cycles_per_run"] = static_cast<double>(cycles);
}

void draws_only(benchmark::State& bench, std::int64_t cycles)
{
    for (auto _ : bench) {
        RandomGenerator generator(seed);
        for (std::int64_t c = 0; c < cycles; ++c) {
            int first = generator.draw_country();
            int second = generator.draw_country();
            benchmark::DoNotOptimize(first);
            benchmark::DoNotOptimize(second);
        }
    }
    bench.counters["cycles"] = benchmark::Counter(static_cast<double>(cycles),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DrawsOnly(benchmark::State& bench)
{
    draws_only(bench, 10'000'000);
}

void BM_AllocationSampleLikeData(benchmark::State& bench)
{
    run_allocation(bench, sample_capacities());
}

// At the model's limit: a target near 2^31 bits, all of it in the one country with room.
void BM_AllocationLimitOneCountryWithRoom(benchmark::State& bench)
{
    run_allocation(bench, {2147483547.0});
}

// Near the limit with only the last country left with room for most of the run, so that a
// search walking the countries one by one would pay up to 49 steps per draw.
void BM_AllocationLimitLastCountryWithRoom(benchmark::State& bench)
{
    std::vector<double> capacities(countries, 100.0);
    capacities.back() = 2147483547.0 - 49 * 100.0;
    run_allocation(bench, capacities);
}

} // namespace

BENCHMARK(BM_DrawsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllocationSampleLikeData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllocationLimitOneCountryWithRoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllocationLimitLastCountryWithRoom)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
