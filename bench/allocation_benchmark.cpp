// SPDX-License-Identifier: MIT
// The allocation's cost per cycle against a loop that only draws the same two countries per
// cycle from the same generator. Every game draws a fresh seed, as every new game does, so
// that no pattern of landings repeats for the branch predictor to learn. The figures to read
// are the ratios printed at the end: each case's time per cycle over the draws-only loop's,
// from the same run.
#include "game.h"
#include "game_state.h"
#include "allocation/initial_allocation.h"
#include "random_generator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace quorvane;

namespace {

// The capacities of the shipped sample data, from one new game run outside the timing.
std::vector<double> sample_capacities()
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(QUORVANE_SAMPLE_DATA).parent_path());
    Game game([] { return 1u; });
    game.start_new_game();
    std::filesystem::current_path(previous);
    return {game.state.country_capacity.begin(), game.state.country_capacity.end()};
}

GameState state_with(const std::vector<double>& capacities)
{
    GameState state;
    state.invest = invest_at_new_game;
    for (int i = 1; i <= countries; ++i)
        state.country_capacity[i] =
            i <= static_cast<int>(capacities.size()) ? capacities[static_cast<std::size_t>(i - 1)] : 0.0;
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

struct Seeded {
    std::uint32_t seed;
    std::int64_t cycles;
};

// Fresh seeds, each with the number of cycles its allocation takes, found before the timing.
std::vector<Seeded> games_of(const GameState& start, std::int32_t target, int count)
{
    std::mt19937 seeds(20131);
    std::vector<Seeded> games;
    for (int k = 0; k < count; ++k) {
        const auto seed = static_cast<std::uint32_t>(seeds());
        GameState state = start;
        RandomGenerator generator(seed);
        run_initial_allocation(state, target, generator);
        games.push_back({seed, cycles_between(seed, generator.seed())});
    }
    return games;
}

// Cycles per second of real time, the cases being run with real time (the longest runs are
// counted on several threads), and cycles a game.
void report_cycles(benchmark::State& bench, std::int64_t cycles)
{
    bench.counters["cycles"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
    bench.counters["game_cycles"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kAvgIterations);
}

// A case's start, its target and its fresh-seeded games, found once: Google Benchmark calls a
// case's function several times, and each call would otherwise run every game again.
struct Case {
    GameState start;
    std::int32_t target = 0;
    std::vector<Seeded> games;
};

Case case_of(const std::vector<double>& capacities, int game_count)
{
    GameState start = state_with(capacities);
    const std::int32_t target = allocation_target(start);
    std::vector<Seeded> games = games_of(start, target, game_count);
    return {std::move(start), target, std::move(games)};
}

const Case& sample_games()
{
    static const Case sample = case_of(sample_capacities(), 4096);
    return sample;
}

// At the model's limit: a target near 2^31 bits, all of it in the one country with room.
const Case& limit_one_country_with_room()
{
    static const Case limit = case_of({2147483547.0}, 4);
    return limit;
}

// Near the limit with only the last country left with room for most of the run, so that a
// search walking the countries one by one would pay up to 49 steps per draw.
const Case& limit_last_country_with_room()
{
    static const Case limit = [] {
        std::vector<double> capacities(countries, 100.0);
        capacities.back() = 2147483547.0 - 49 * 100.0;
        return case_of(capacities, 4);
    }();
    return limit;
}

// Near the limit, shared evenly by every country: every landing table entry its own country.
const Case& limit_fifty_countries_with_room()
{
    static const Case limit = case_of(std::vector<double>(countries, 42949670.0), 4);
    return limit;
}

// Near the limit, in two countries: each draw lands in one of two ranges of the table.
const Case& limit_two_countries_with_room()
{
    static const Case limit = [] {
        std::vector<double> capacities(countries, 0.0);
        capacities[9] = 1073741773.0;
        capacities[40] = 1073741774.0;
        return case_of(capacities, 4);
    }();
    return limit;
}

// The worst data found inside the limits: one country takes every step and the 49 others,
// each with a capacity of 0.4, keep room without ever changing, so that 49 draws in 50 land
// where nothing happens and a game takes about 537 million cycles.
const Case& worst_one_live_among_idle()
{
    static const Case worst = [] {
        std::vector<double> capacities(countries, 0.4);
        capacities[17] = 2147483547.0 - 49 * 0.4;
        return case_of(capacities, 2);
    }();
    return worst;
}

// As bad with more countries taking steps: the cycles are fewer by as much as the counting of
// each one costs more, each live country's landings being a range of seeds of its own.
Case worst_live_among_idle(int live)
{
    std::vector<double> capacities(countries, 0.4);
    const std::size_t spacing = live <= 8 ? 6 : 5;
    for (std::size_t k = 0; k < static_cast<std::size_t>(live); ++k)
        capacities[3 + spacing * k] = std::floor((2147483547.0 - (countries - live) * 0.4) / live);
    return case_of(capacities, 2);
}

const Case& worst_eight_live_among_idle()
{
    static const Case worst = worst_live_among_idle(8);
    return worst;
}

const Case& worst_nine_live_among_idle()
{
    static const Case worst = worst_live_among_idle(9);
    return worst;
}

void run_allocation(benchmark::State& bench, const Case& c, const AllocationOptions& options = {})
{
    GameState state = c.start;
    std::int64_t cycles = 0;
    std::size_t next = 0;
    for (auto _ : bench) {
        const Seeded& game = c.games[next++ % c.games.size()];
        state.country_estimated[1].fill(0);
        state.country_estimated[2].fill(0);
        state.country_mouse = 1;
        RandomGenerator generator(game.seed);
        run_initial_allocation(state, c.target, generator, options);
        benchmark::DoNotOptimize(state.country_estimated);
        cycles += game.cycles;
    }
    report_cycles(bench, cycles);
}

// The same games as the sample case, their cycles reduced to the two draws.
void BM_DrawsOnly(benchmark::State& bench)
{
    const std::vector<Seeded>& games = sample_games().games;
    std::int64_t cycles = 0;
    std::size_t next = 0;
    for (auto _ : bench) {
        const Seeded& game = games[next++ % games.size()];
        RandomGenerator generator(game.seed);
        for (std::int64_t c = 0; c < game.cycles; ++c) {
            int first = generator.draw_country();
            int second = generator.draw_country();
            benchmark::DoNotOptimize(first);
            benchmark::DoNotOptimize(second);
        }
        cycles += game.cycles;
    }
    report_cycles(bench, cycles);
}

void BM_AllocationSampleData(benchmark::State& bench) { run_allocation(bench, sample_games()); }

void BM_AllocationLimitOneCountryWithRoom(benchmark::State& bench)
{
    run_allocation(bench, limit_one_country_with_room());
}

void BM_AllocationLimitLastCountryWithRoom(benchmark::State& bench)
{
    run_allocation(bench, limit_last_country_with_room());
}

void BM_AllocationLimitFiftyCountriesWithRoom(benchmark::State& bench)
{
    run_allocation(bench, limit_fifty_countries_with_room());
}

void BM_AllocationLimitTwoCountriesWithRoom(benchmark::State& bench)
{
    run_allocation(bench, limit_two_countries_with_room());
}

void BM_AllocationWorstOneLiveAmongIdle(benchmark::State& bench) { run_allocation(bench, worst_one_live_among_idle()); }

void BM_AllocationWorstEightLiveAmongIdle(benchmark::State& bench)
{
    run_allocation(bench, worst_eight_live_among_idle());
}

void BM_AllocationWorstNineLiveAmongIdle(benchmark::State& bench)
{
    run_allocation(bench, worst_nine_live_among_idle());
}

// The worst data again with no thread beside the caller's: on busy processors, threads must
// not make a game slower than this.
constexpr AllocationOptions no_threads{unbounded_cycles, 1};

void BM_AllocationWorstOneLiveAmongIdleNoThreads(benchmark::State& bench)
{
    run_allocation(bench, worst_one_live_among_idle(), no_threads);
}

void BM_AllocationWorstEightLiveAmongIdleNoThreads(benchmark::State& bench)
{
    run_allocation(bench, worst_eight_live_among_idle(), no_threads);
}

void BM_AllocationWorstNineLiveAmongIdleNoThreads(benchmark::State& bench)
{
    run_allocation(bench, worst_nine_live_among_idle(), no_threads);
}

// The console output, then each allocation case's time per cycle over the draws-only loop's,
// and the worst cases' time and cycles a game.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, a case's mean stands for it; its other aggregates are no cases.
        for (const Run& run : runs) {
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.run_type == Run::RT_Aggregate && !mean)
                continue;
            const auto cycles = run.counters.find("cycles");
            if (cycles != run.counters.end() && cycles->second.value > 0) {
                (mean ? means_ : rates_)[run.run_name.function_name] = cycles->second.value;
                const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
                (mean ? game_means_ : games_)[run.run_name.function_name] = {seconds,
                                                                             run.counters.at("game_cycles").value};
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, rate] : means_)
            rates_[name] = rate;
        const auto draws = rates_.find("BM_DrawsOnly");
        if (draws == rates_.end())
            return;
        std::printf("\nTime per cycle over the draws-only loop's (%.2f ns a cycle):\n", 1e9 / draws->second);
        for (const auto& [name, rate] : rates_)
            if (name != draws->first)
                std::printf("  %-45s %5.2f x  (%.2f ns a cycle)\n", name.c_str(), draws->second / rate, 1e9 / rate);
        for (const auto& [name, game] : game_means_)
            games_[name] = game;
        std::printf("\nA game of the worst data:\n");
        for (const auto& [name, game] : games_)
            if (name.find("Worst") != std::string::npos)
                std::printf("  %-45s %7.2f ms  %.0f cycles\n", name.c_str(), game.seconds * 1e3, game.cycles);
    }

private:
    std::map<std::string, double> rates_;
    std::map<std::string, double> means_;
    struct Game {
        double seconds = 0; // real time
        double cycles = 0;
    };
    std::map<std::string, Game> games_;
    std::map<std::string, Game> game_means_;
};

} // namespace

BENCHMARK(BM_DrawsOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AllocationSampleData)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AllocationLimitOneCountryWithRoom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocationLimitLastCountryWithRoom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocationLimitTwoCountriesWithRoom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocationLimitFiftyCountriesWithRoom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocationWorstOneLiveAmongIdle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocationWorstEightLiveAmongIdle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocationWorstNineLiveAmongIdle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocationWorstOneLiveAmongIdleNoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocationWorstEightLiveAmongIdleNoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocationWorstNineLiveAmongIdleNoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
