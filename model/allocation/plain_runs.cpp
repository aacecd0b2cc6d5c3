// SPDX-License-Identifier: MIT
// Runs of plain cycles taken at once: their length, where their draws land, and their steps.
#include "allocation/plain_runs.h"

#include "allocation/side_by_side.h"
#include "allocation/usable_processors.h"
#include "simd/draw_counts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace quorvane {

namespace {

// Runs are looked for only where the target is further than this many cycles.
constexpr std::int64_t far_cycles = 4096;
// Shorter runs cost less taken one cycle at a time than counted.
constexpr std::int64_t shortest_run_taken = 512;
// Runs of twice this many cycles or more are counted in stretches of at least this many, side
// by side on threads: a thread costs some tens of microseconds to start, a stretch this long
// up to about a millisecond to count.
constexpr std::int64_t cycles_a_thread = std::int64_t{1} << 22;
constexpr unsigned most_threads = 8;
// The most ranges of seeds a run is counted by: beyond, pairs of drawn countries cost less.
constexpr std::size_t most_ranges = 12;
// The longest stretch the vector counts take at once.
constexpr std::int64_t longest_count = std::int64_t{1} << 30;

using Landed = std::array<std::array<std::int64_t, countries>, 2>;

int landing_of(const AllocationView& allocation, int drawn)
{
    return allocation.landing[static_cast<std::size_t>(drawn)];
}

// The first seed whose draw is drawn index d (country d + 1), for d in 0..50: 2^32 for 50.
constexpr std::uint64_t first_seed(int d)
{
    return ((static_cast<std::uint64_t>(d) << 32) + countries - 1) / countries;
}

// The seeds that land in the live countries, as ranges that the vector counts take: the drawn
// countries in order make chains of consecutive ones that land in live countries, and each
// chain's ranges all start at its first seed, each ending where one live country's landings
// end. A country's landings are then its range's count less the one before in its chain.
struct LiveRanges {
    std::vector<SeedRange> ranges;
    std::vector<int> country;      // whose landings each range ends with
    std::vector<bool> chain_start; // whether a range is the first of its chain
    // A chain round all fifty drawn countries ends with all the draws, which no range holds:
    // the country whose landings end there, if any.
    int ends_with_all = -1;
};

LiveRanges live_ranges(const AllocationView& allocation)
{
    const auto live = [&](int d) { return ((allocation.live >> landing_of(allocation, d)) & 1) != 0; };
    // Start after a drawn country that is not live, or, if all are, where one landing gives way to another.
    int start = 0;
    while (start < countries && live((start + countries - 1) % countries))
        ++start;
    if (start == countries) {
        start = 0;
        while (landing_of(allocation, (start + countries - 1) % countries) == landing_of(allocation, start))
            ++start;
    }
    LiveRanges live_ranges;
    bool in_chain = false;
    bool first_of_chain = false;
    std::uint64_t chain_from = 0;
    for (int k = 0; k < countries; ++k) {
        const int d = (start + k) % countries;
        if (!live(d)) {
            in_chain = false;
            continue;
        }
        if (!in_chain) {
            in_chain = first_of_chain = true;
            chain_from = first_seed(d);
        }
        const int next = (d + 1) % countries;
        if (k + 1 < countries && live(next) && landing_of(allocation, next) == landing_of(allocation, d))
            continue; // the same country's landings go on
        const std::uint64_t size = (first_seed(d + 1) - chain_from) & 0xFFFFFFFFu;
        if (size == 0) {
            live_ranges.ends_with_all = landing_of(allocation, d);
        } else {
            live_ranges.ranges.push_back({static_cast<std::uint32_t>(chain_from), static_cast<std::uint32_t>(size)});
            live_ranges.country.push_back(landing_of(allocation, d));
            live_ranges.chain_start.push_back(first_of_chain);
        }
        first_of_chain = false;
    }
    return live_ranges;
}

// How many stretches a run of `cycles` cycles is counted in.
std::size_t stretches_for(std::int64_t cycles, const AllocationOptions& options)
{
    if (options.threads != 0)
        return static_cast<std::size_t>(std::clamp<std::int64_t>(cycles, 1, options.threads));
    if (cycles < 2 * cycles_a_thread)
        return 1;
    const unsigned threads = std::min(usable_processors(), most_threads);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(cycles / cycles_a_thread, 1, threads));
}

// Runs count(k, start, length) over the pieces of each stretch k of a run of `cycles` cycles from
// `seed`, the stretches side by side, each piece from the seed jumped ahead to its start: the
// sums are the same whatever the split.
template <typename Count>
void count_in_stretches(std::uint32_t seed, std::int64_t cycles, std::size_t stretches,
                        const AllocationOptions& options, const Count& count)
{
    const std::int64_t each = cycles / static_cast<std::int64_t>(stretches);
    run_side_by_side(
        stretches,
        [&](std::size_t k) {
            std::int64_t from = each * static_cast<std::int64_t>(k);
            const std::int64_t end = k + 1 == stretches ? cycles : from + each;
            for (std::int64_t length = 0; from < end; from += length) {
                length = std::min(end - from, longest_count);
                count(k, RandomGenerator::jump_of(2 * static_cast<std::uint64_t>(from))(seed), length);
            }
        },
        options.start_thread);
}

// Where the landings of a run fall, by the ranges of seeds that land in each live country.
void count_by_ranges(const AllocationView& allocation, const LiveRanges& live, const AllocationOptions& options,
                     PlainRun& run)
{
    const VectorWidth width = widest_vectors();
    const std::size_t stretches = stretches_for(run.cycles, options);
    std::vector<std::vector<DrawCounts>> parts(stretches, std::vector<DrawCounts>(live.ranges.size()));
    count_in_stretches(allocation.draws.seed(), run.cycles, stretches, options,
                       [&](std::size_t k, std::uint32_t start, std::int64_t length) {
                           count_draws_in_ranges(start, length, live.ranges, parts[k], width);
                       });
    std::vector<DrawCounts> counts(live.ranges.size());
    for (const std::vector<DrawCounts>& part : parts) {
        for (std::size_t r = 0; r < counts.size(); ++r) {
            counts[r].first += part[r].first;
            counts[r].second += part[r].second;
        }
    }
    DrawCounts before;
    for (std::size_t r = 0; r < counts.size(); ++r) {
        if (live.chain_start[r])
            before = {};
        const auto c = static_cast<std::size_t>(live.country[r]);
        run.landed[0][c] = counts[r].first - before.first;
        run.landed[1][c] = counts[r].second - before.second;
        before = counts[r];
    }
    if (live.ends_with_all >= 0) {
        const auto c = static_cast<std::size_t>(live.ends_with_all);
        run.landed[0][c] = run.cycles - before.first;
        run.landed[1][c] = run.cycles - before.second;
    }
}

// Where the landings of a run fall, by the pair of countries each cycle draws: cheaper than
// ranges once they are many (each costs a test of every draw, a pair an addition a cycle).
void count_by_pairs(const AllocationView& allocation, const AllocationOptions& options, PlainRun& run)
{
    const VectorWidth width = widest_vectors();
    const std::size_t stretches = stretches_for(run.cycles, options);
    std::vector<std::array<std::uint32_t, drawn_pairs>> parts(stretches);
    for (auto& part : parts)
        part.fill(0);
    count_in_stretches(allocation.draws.seed(), run.cycles, stretches, options,
                       [&](std::size_t k, std::uint32_t start, std::int64_t length) {
                           count_draw_pairs(start, length, parts[k], width);
                       });
    std::array<std::int64_t, countries> first{};
    std::array<std::int64_t, countries> second{};
    for (const auto& part : parts) {
        for (std::size_t d = 0; d < static_cast<std::size_t>(countries); ++d) {
            for (std::size_t e = 0; e < static_cast<std::size_t>(countries); ++e) {
                first[d] += part[d * pair_row + e];
                second[e] += part[d * pair_row + e];
            }
        }
    }
    for (int d = 0; d < countries; ++d) {
        const auto c = static_cast<std::size_t>(landing_of(allocation, d));
        if (((allocation.live >> c) & 1) != 0) {
            run.landed[0][c] += first[static_cast<std::size_t>(d)];
            run.landed[1][c] += second[static_cast<std::size_t>(d)];
        }
    }
}

// Where the landings of `cycles` cycles from the allocation's state fall, in the live countries.
PlainRun count_run(const AllocationView& allocation, std::int64_t cycles, const AllocationOptions& options)
{
    PlainRun run;
    run.cycles = cycles;
    run.after = allocation.draws;
    run.after.skip(2 * static_cast<std::uint64_t>(cycles));
    run.last = landing_of(allocation, RandomGenerator::country_of(run.after.seed()) - 1);
    if (std::has_single_bit(allocation.room)) {
        // One country alone has room: every landing is there.
        const int c = std::countr_zero(allocation.room);
        run.landed[0][static_cast<std::size_t>(c)] = run.landed[1][static_cast<std::size_t>(c)] = cycles;
        return run;
    }
    const LiveRanges live = live_ranges(allocation);
    if (live.ranges.size() > most_ranges)
        count_by_pairs(allocation, options, run);
    else
        count_by_ranges(allocation, live, options, run);
    return run;
}

// What the total may still grow by in a run: every cycle of it must end below the target.
std::int64_t room_below_target(const AllocationView& allocation)
{
    return std::max<std::int64_t>(0, std::int64_t{allocation.target} - 1 - allocation.total);
}

// How many cycles are sure to take only plain steps: each lands twice, at worst both times in
// the live country with the fewest plain landings left, and adds at most two steps to the total.
std::int64_t sure_plain_cycles(const AllocationView& allocation)
{
    std::int64_t fewest = std::numeric_limits<std::int64_t>::max();
    for (std::uint64_t left = allocation.live; left != 0; left &= left - 1)
        fewest = std::min(fewest, allocation.plain_landings_left[static_cast<std::size_t>(std::countr_zero(left))]);
    const std::int64_t below_target = room_below_target(allocation) / (2 * std::int64_t{allocation.invest});
    return std::max<std::int64_t>(0, std::min({fewest / 2, below_target, allocation.cycles_left}));
}

// The cycles in which `landings` landings (>= 0) are unlikely to be passed when each draw
// lands with probability `drawn_to` / 50: the expected count stays some standard deviations
// below them.
double cycles_unlikely_to_pass(std::int64_t landings, int drawn_to)
{
    constexpr double deviations = 5;
    const double root = (std::sqrt(deviations * deviations + 4 * static_cast<double>(landings)) - deviations) / 2;
    return root * root * countries / (2.0 * drawn_to);
}

// A longer run than the sure one, likely to be plain: each live country, and the live
// countries together for the total, are expected to take their share of the draws. Worth
// trying since the worst case, both landings of every cycle in the shortest span, is rare:
// the run, counted, is taken only if it proves plain.
std::int64_t likely_plain_cycles(const AllocationView& allocation)
{
    std::array<int, countries> drawn_to{};
    for (int d = 0; d < countries; ++d)
        ++drawn_to[static_cast<std::size_t>(landing_of(allocation, d))];
    double most = static_cast<double>(allocation.cycles_left);
    int drawn_to_live = 0;
    for (std::uint64_t left = allocation.live; left != 0; left &= left - 1) {
        const int c = std::countr_zero(left);
        const int drawn = drawn_to[static_cast<std::size_t>(c)];
        most =
            std::min(most, cycles_unlikely_to_pass(allocation.plain_landings_left[static_cast<std::size_t>(c)], drawn));
        drawn_to_live += drawn;
    }
    if (drawn_to_live == 0)
        return 0;
    most = std::min(most, cycles_unlikely_to_pass(room_below_target(allocation) / allocation.invest, drawn_to_live));
    return static_cast<std::int64_t>(most);
}

// Whether counted landings are all plain steps, none bringing the total to the target.
bool all_plain(const AllocationView& allocation, const Landed& landed)
{
    std::int64_t added = 0;
    for (std::uint64_t left = allocation.live; left != 0; left &= left - 1) {
        const int c = std::countr_zero(left);
        const std::int64_t landings = landed[0][static_cast<std::size_t>(c)] + landed[1][static_cast<std::size_t>(c)];
        if (landings > allocation.plain_landings_left[static_cast<std::size_t>(c)])
            return false;
        added += landings * allocation.invest;
    }
    return added <= room_below_target(allocation);
}

} // namespace

bool target_is_far(std::int32_t target, std::int64_t total, std::int32_t invest)
{
    return std::int64_t{target} - total > far_cycles * 2 * invest;
}

std::optional<PlainRun> plain_run(const AllocationView& allocation, const AllocationOptions& options)
{
    if (allocation.live == 0 || !target_is_far(allocation.target, allocation.total, allocation.invest))
        return std::nullopt; // the next cycle ends the allocation, or the target is near
    const std::int64_t sure = sure_plain_cycles(allocation);
    if (const std::int64_t likely = likely_plain_cycles(allocation); likely > sure && likely >= shortest_run_taken) {
        PlainRun run = count_run(allocation, likely, options);
        if (all_plain(allocation, run.landed))
            return run;
    }
    if (sure < shortest_run_taken)
        return std::nullopt;
    return count_run(allocation, sure, options);
}

} // namespace quorvane
