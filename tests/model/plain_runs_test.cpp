// SPDX-License-Identifier: MIT
// The far-target allocation against the allocation by the rules: the vector counts of draws in
// ranges and by pairs at every width this processor runs, the plain runs, their threads and their fallback
// when a thread cannot start, and the number of threads the process may use.
#include "allocation/initial_allocation.h"
#include "allocation/usable_processors.h"
#include "game_state.h"
#include "random_generator.h"
#include "simd/draw_counts.h"
#include "vector_widths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <sched.h>
#include <system_error>
#include <vector>

using namespace quorvane;

namespace {

// The counts one draw at a time.
std::vector<DrawCounts> counted_one_by_one(std::uint32_t seed, std::int64_t cycles,
                                           const std::vector<SeedRange>& ranges)
{
    std::vector<DrawCounts> counts(ranges.size());
    RandomGenerator g(seed);
    for (std::int64_t cycle = 0; cycle < cycles; ++cycle) {
        for (const bool first : {true, false}) {
            g.draw_country();
            for (std::size_t k = 0; k < ranges.size(); ++k) {
                if (g.seed() - ranges[k].from < ranges[k].size)
                    ++(first ? counts[k].first : counts[k].second);
            }
        }
    }
    return counts;
}

// Runs shorter than one stride of 2^16 draws, one stride, and some strides with draws left
// over; ranges alone, chained on one start (more than are counted together), and wrapping
// past 2^32.
TEST(DrawsInRanges, everyWidthCountsAsTheDrawsOneByOne)
{
    const std::vector<SeedRange> ranges = {
        {0, 0x051EB852u},           {0x80000000u, 1},           {0x80000000u, 0x10000u},    {0x80000000u, 0x10001u},
        {0x80000000u, 0x20000000u}, {0x80000000u, 0x7FFF0000u}, {0x80000000u, 0x7FFFFFFFu}, {0x80000000u, 0xFFFEFFFFu},
        {0xFAE147AEu, 0x0A3D70A4u}, {0x12345678u, 0x00001111u},
    };
    for (const std::int64_t cycles : {0, 1, 7, 8, 9, 32767, 32768, 32769, 100000, 250007}) {
        for (const std::uint32_t seed : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xDEADBEEFu}) {
            const std::vector<DrawCounts> expected = counted_one_by_one(seed, cycles, ranges);
            for (const VectorWidth width : vector_widths_here()) {
                std::vector<DrawCounts> counts(ranges.size());
                count_draws_in_ranges(seed, cycles, ranges, counts, width);
                for (std::size_t k = 0; k < ranges.size(); ++k) {
                    EXPECT_EQ(counts[k].first, expected[k].first) << "range " << k << " cycles " << cycles << " seed "
                                                                  << seed << " width " << static_cast<int>(width);
                    EXPECT_EQ(counts[k].second, expected[k].second) << "range " << k << " cycles " << cycles << " seed "
                                                                    << seed << " width " << static_cast<int>(width);
                }
            }
        }
    }
}

// The same runs by the pair of countries each cycle draws.
TEST(DrawPairs, everyWidthCountsAsTheDrawsOneByOne)
{
    for (const std::int64_t cycles : {0, 1, 7, 8, 9, 32768, 32769, 100000}) {
        for (const std::uint32_t seed : {0u, 0xFFFFFFFFu, 0xDEADBEEFu}) {
            std::vector<std::uint32_t> expected(drawn_pairs);
            RandomGenerator g(seed);
            for (std::int64_t cycle = 0; cycle < cycles; ++cycle) {
                const int first = g.draw_country() - 1;
                const int second = g.draw_country() - 1;
                ++expected[static_cast<std::size_t>(first) * pair_row + static_cast<std::size_t>(second)];
            }
            for (const VectorWidth width : vector_widths_here()) {
                std::array<std::uint32_t, drawn_pairs> pairs{};
                count_draw_pairs(seed, cycles, pairs, width);
                EXPECT_TRUE(std::equal(pairs.begin(), pairs.end(), expected.begin()))
                    << "cycles " << cycles << " seed " << seed << " width " << static_cast<int>(width);
            }
        }
    }
}

std::vector<double> capacities_among_idle(int stepping, double capacity)
{
    std::vector<double> capacities(countries, 0.4);
    for (int k = 0; k < stepping; ++k)
        capacities[static_cast<std::size_t>(k * countries / stepping + 3) % countries] = capacity;
    return capacities;
}

GameState state_with(const std::vector<double>& capacities)
{
    GameState state;
    state.invest = invest_at_new_game;
    state.country_mouse = 1;
    for (int i = 1; i <= countries; ++i)
        state.country_capacity[i] =
            i <= static_cast<int>(capacities.size()) ? capacities[static_cast<std::size_t>(i - 1)] : 0.0;
    return state;
}

// The holdings, the selected country, the generator and the end of one allocation.
struct Outcome {
    GameState state;
    std::uint32_t seed = 0;
    AllocationEnd end{};
};

Outcome allocated(const std::vector<double>& capacities, std::uint32_t seed, const AllocationOptions& options,
                  bool by_the_rules)
{
    Outcome outcome{state_with(capacities), 0, {}};
    const std::int32_t target = allocation_target(outcome.state);
    RandomGenerator g(seed);
    outcome.end = by_the_rules ? run_allocation_by_the_rules(outcome.state, target, g, options)
                               : run_initial_allocation(outcome.state, target, g, options);
    outcome.seed = g.seed();
    return outcome;
}

void expect_same(const Outcome& mine, const Outcome& rules, const std::string& what)
{
    EXPECT_EQ(mine.end, rules.end) << what;
    EXPECT_EQ(mine.state.country_estimated, rules.state.country_estimated) << what;
    EXPECT_EQ(mine.state.country_mouse, rules.state.country_mouse) << what;
    EXPECT_EQ(mine.seed, rules.seed) << what;
}

struct FarCase {
    const char* what;
    std::vector<double> capacities;
};

std::ostream& operator<<(std::ostream& out, const FarCase& c) { return out << c.what; }

class PlainRuns : public ::testing::TestWithParam<FarCase> {};

// Far targets, where plain runs are taken at once, against the rules cycle by cycle, run to
// the end and stopped by bounds inside runs.
TEST_P(PlainRuns, leaveTheGameWhereTheRulesLeaveIt)
{
    const FarCase& c = GetParam();
    for (const std::int64_t bound : {unbounded_cycles, std::int64_t{5000}, std::int64_t{333'333}}) {
        for (const std::uint32_t seed : {3u, 0xC0FFEEu}) {
            const std::string what = "bound " + std::to_string(bound) + " seed " + std::to_string(seed);
            expect_same(allocated(c.capacities, seed, {bound}, false), allocated(c.capacities, seed, {bound}, true),
                        what);
        }
    }
}

std::vector<double> two_apart()
{
    std::vector<double> capacities(countries, 0.0);
    capacities[9] = 1.5e6;
    capacities[40] = 1.2e6 + 0.7;
    return capacities;
}

// Every drawn country then lands in a live country: one chain of ranges round all fifty.
std::vector<double> all_live() { return std::vector<double>(countries, 30000.6); }

// Country 49's landings start at drawn country 47 and go round past 50 to 1 and 2.
std::vector<double> wrapping_range()
{
    std::vector<double> capacities(countries, 0.0);
    capacities[1] = 2e6 + 0.5;
    capacities[20] = 1e6;
    capacities[22] = 0.3;
    return capacities;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainRuns,
                         ::testing::Values(FarCase{"oneAmongIdle", capacities_among_idle(1, 3e6 + 0.7)},
                                           FarCase{"eightAmongIdle", capacities_among_idle(8, 4e5 + 0.2)},
                                           FarCase{"twentyFiveAmongIdle", capacities_among_idle(25, 1e5 + 0.5)},
                                           FarCase{"twoApart", two_apart()}, FarCase{"allLive", all_live()},
                                           FarCase{"wrappingRange", wrapping_range()}),
                         [](const auto& test_info) { return std::string(test_info.param.what); });

std::atomic<int> starts_asked{0};

std::thread no_thread(const std::function<void()>& /*work*/)
{
    ++starts_asked;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

std::thread every_other_thread(const std::function<void()>& work)
{
    if (++starts_asked % 2 == 0)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(work);
}

// A long run split between threads: the caller takes over the stretch of every thread that
// cannot start, and the game ends where it ends without threads and by the rules.
TEST(PlainRunsOnThreads, aThreadThatCannotStartLeavesItsStretchToTheCaller)
{
    const std::vector<double> capacities = capacities_among_idle(1, 1e6 + 0.7);
    const Outcome rules = allocated(capacities, 77, {}, true);
    expect_same(allocated(capacities, 77, {unbounded_cycles, 1}, false), rules, "no threads");
    for (const ThreadStart start : {no_thread, every_other_thread}) {
        starts_asked = 0;
        expect_same(allocated(capacities, 77, {unbounded_cycles, 4, start}, false), rules, "threads");
        EXPECT_GT(starts_asked.load(), 0) << "the run was split between threads";
    }
}

struct LimitsCase {
    const char* what;
    ProcessorLimits limits;
    unsigned usable;
};

std::ostream& operator<<(std::ostream& out, const LimitsCase& c) { return out << c.what; }

class UsableProcessors : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(UsableProcessors, followTheAffinityAndTheQuotas)
{
    EXPECT_EQ(usable_processors(GetParam().limits), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(Cases, UsableProcessors,
                         ::testing::Values(LimitsCase{"affinityAlone", {8, {}, {}, {}}, 8},
                                           LimitsCase{"noQuota", {8, {"max 100000\n"}, {}, {}}, 8},
                                           LimitsCase{"quotaOfTwo", {8, {"200000 100000\n"}, {}, {}}, 2},
                                           LimitsCase{"quotaOfOneAndAHalfIsOne", {8, {"150000 100000\n"}, {}, {}}, 1},
                                           LimitsCase{"quotaBelowOneIsOne", {8, {"50000 100000\n"}, {}, {}}, 1},
                                           LimitsCase{"quotaBeyondTheAffinity", {2, {"800000 100000\n"}, {}, {}}, 2},
                                           LimitsCase{"theTightestGroupUp",
                                                      {8, {"max 100000", "300000 100000", "500000 100000"}, {}, {}},
                                                      3},
                                           LimitsCase{"unreadableFiles", {4, {"", "garbage"}, {}, {}}, 4},
                                           LimitsCase{"versionOneQuota", {8, {}, 250000, 100000}, 2},
                                           LimitsCase{"versionOneWithout", {8, {}, -1, 100000}, 8},
                                           LimitsCase{"noAffinityCounted", {0, {}, {}, {}}, 1}),
                         [](const auto& test_info) { return std::string(test_info.param.what); });

// The calling thread pinned to one processor may use one, whatever the machine has.
TEST(UsableProcessorsHere, oneProcessorInTheAffinityMaskIsOne)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::size_t first = 0;
    while (CPU_ISSET(first, &before) == 0)
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned usable = usable_processors();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(usable, 1u);
    EXPECT_GE(usable_processors(), 1u);
    EXPECT_LE(usable_processors(), static_cast<unsigned>(CPU_COUNT(&before)));
}

} // namespace
