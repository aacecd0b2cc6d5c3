// SPDX-License-Identifier: MIT
// A new game: its reset, its capacities and target, and its allocation against the rules step by step.
#include "count_only_window.h"
#include "country_file_fixture.h"
#include "extended_math.h"
#include "fake_panels.h"
#include "game.h"
#include "game_error.h"
#include "allocation/initial_allocation.h"
#include "messages.h"
#include "reference_allocation.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>

using namespace quorvane;

namespace {

std::int64_t rounded(double value) { return round_to_int64(value); }

std::string sample_file()
{
    std::ifstream in(std::filesystem::path(QUORVANE_SAMPLE_DATA), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A game with fake panels, a fixed seed and its own working directory.
class NewGame : public ::testing::Test {
protected:
    NewGame() { game.attach_panels(panels.panels()); }

    std::string failure()
    {
        try {
            game.start_new_game();
        } catch (const GameError& e) {
            return e.what();
        }
        return "";
    }

    // Capacities as the allocation sees them, with everything else a new game sets.
    void set_capacities(const std::vector<double>& capacities)
    {
        game.state.invest = invest_at_new_game;
        for (int i = 1; i <= countries; ++i) {
            game.state.country_capacity[i] =
                i <= static_cast<int>(capacities.size()) ? capacities[static_cast<std::size_t>(i - 1)] : 0.0;
            game.state.country_estimated[1][i] = 0;
            game.state.country_estimated[2][i] = 0;
        }
    }

    TemporaryFolder dir{"quorvane-test", TemporaryFolder::Current::yes};
    FakePanels panels;
    std::uint32_t seed = 20131;
    Game game{[this] { return seed; }};
};

TEST_F(NewGame, setsTheStartingStateAndShowsTheYear)
{
    dir.write("countries.txt", sample_file());
    panels.Memo6.clear();
    panels.Memo6.append_line("2013");
    panels.Memo6.append_line("typed");
    game.state.year = 2042;
    game.state.productivity_1 = 0.3;
    game.state.sector_breakdown[3] = 7.5;
    game.state.country_estimated[3][7] = 9;
    game.start_new_game();

    const GameState& s = game.state;
    EXPECT_EQ(panels.Memo6.lines(), Lines{"2000"});
    EXPECT_EQ(panels.Memo1.lines(), Lines{"Memo1"});
    EXPECT_EQ(panels.Memo5.lines(), Lines{"Memo5"});
    EXPECT_EQ(s.year, 2000);
    EXPECT_EQ(s.invest, 100);
    EXPECT_EQ(s.world_bits, 38000);
    EXPECT_TRUE(s.action1);
    EXPECT_FALSE(s.action2);
    EXPECT_EQ(s.productivity_1, 1.0);
    EXPECT_EQ(s.active_pct_1, 100.0);
    EXPECT_EQ(s.productivity_2, 1.0);
    EXPECT_EQ(s.active_pct_2, 100.0);
    EXPECT_EQ(s.world_output_1, 0.0);
    EXPECT_EQ(s.sector_breakdown[3], 7.5);
    EXPECT_EQ(s.country_names[1], "Ghana");
    EXPECT_EQ(s.country_names[18], "Bresil");
    EXPECT_EQ(s.country_names[50], "Laos");
    EXPECT_EQ(s.sector_weights, sector_weight_table);
    for (int i = 1; i <= countries; ++i) {
        EXPECT_EQ(s.country_estimated[3][i], 0);
        EXPECT_EQ(s.country_estimated[4][i], 0);
    }
}

TEST_F(NewGame, capacityAddsTheTenSectorsInExtendedPrecision)
{
    // Figures 1 and 2 mixed by every sector's weights: figure 2 / 50 weighs like figure 1.
    std::array<double, 12> record{3, 100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    dir.write("countries.txt", country_file({record, record_with_capacity_figure(302, 1)}));
    game.start_new_game();

    long double expected = 0;
    for (int j = 1; j <= sectors; ++j) {
        long double a = static_cast<long double>(sector_weight_table[j].col1_share) * 3.0L * (j)*0.001L + expected;
        long double b = 100.0L / 50.0L * sector_weight_table[j].col2_share * (j)*0.001L;
        expected = static_cast<double>(a + b);
    }
    EXPECT_EQ(game.state.country_capacity[1], static_cast<double>(expected));
    // By hand: the sum over j of j × (3 × col1_share + 2 × col2_share), in thousandths.
    EXPECT_NEAR(game.state.country_capacity[1], 14.37, 1e-12);
    EXPECT_NEAR(game.state.country_capacity[2], 30.2, 1e-12);
    EXPECT_EQ(game.state.capacity_total, static_cast<double>(static_cast<long double>(game.state.country_capacity[1]) +
                                                             game.state.country_capacity[2]));
}

TEST_F(NewGame, everyCountryEndsAtItsRoundedCapacityOnTheSampleData)
{
    dir.write("countries.txt", sample_file());
    for (std::uint32_t s : {1u, 2u, 77u, 4000000000u}) {
        seed = s;
        game.start_new_game();
        const GameState& st = game.state;
        std::int64_t total = 0;
        for (int i = 1; i <= countries; ++i) {
            EXPECT_GE(st.country_estimated[1][i], 0);
            EXPECT_GE(st.country_estimated[2][i], 0);
            EXPECT_EQ(st.country_estimated[1][i] + st.country_estimated[2][i], rounded(st.country_capacity[i]))
                << "country " << i << " seed " << s;
            total += st.country_estimated[1][i] + st.country_estimated[2][i];
        }
        EXPECT_GT(total, 10000);
        EXPECT_GE(st.country_mouse, 1);
        EXPECT_LE(st.country_mouse, 50);
    }
}

TEST_F(NewGame, sameSeedSameAllocationOtherSeedOtherAllocation)
{
    dir.write("countries.txt", sample_file());
    game.start_new_game();
    const GameState first = game.state;
    game.state.country_mouse = 7; // a menu choice is ignored by the next new game
    game.start_new_game();
    EXPECT_EQ(game.state.country_estimated, first.country_estimated);
    EXPECT_EQ(game.state.country_mouse, first.country_mouse);
    seed += 1;
    game.start_new_game();
    EXPECT_NE(game.state.country_estimated, first.country_estimated);
}

// The game's allocation against the step-by-step one, on data that ends.
TEST_F(NewGame, allocationAgreesWithTheStepByStepRules)
{
    const std::vector<std::vector<double>> tables = {
        {30.2, 30.7, 250, 1000.4, 0, -20, 420.5, 99.9},
        {0.3, 0.3},
        {150.5, 350.5, 251.5, 50},
        {12345.678},
        {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,  100,
         100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,  100,
         100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100.5},
    };
    for (const auto& table : tables) {
        for (std::uint32_t s : {0u, 1u, 99u, 123456789u, 0xFFFFFFFFu}) {
            set_capacities(table);
            GameState expected = game.state;
            const std::int32_t target = allocation_target(game.state);
            RandomGenerator mine(s);
            RandomGenerator reference(s);
            run_initial_allocation(game.state, target, mine);
            reference::allocation(expected, target, reference);
            EXPECT_EQ(game.state.country_estimated, expected.country_estimated) << "seed " << s;
            EXPECT_EQ(game.state.country_mouse, expected.country_mouse) << "seed " << s;
        }
    }
}

TEST_F(NewGame, fractionalAndWholeCapacitiesEndAsTheRulesSay)
{
    set_capacities({30.2, 30.7, 250, 5000});
    const std::int32_t target = allocation_target(game.state);
    EXPECT_EQ(target, 30 + 31 + 250 + 5000);
    for (std::uint32_t s = 0; s < 40; ++s) {
        set_capacities({30.2, 30.7, 250, 5000});
        RandomGenerator g(s);
        run_initial_allocation(game.state, target, g);
        const auto& h1 = game.state.country_estimated[1];
        const auto& h2 = game.state.country_estimated[2];
        // 30.2: one player landed, was topped back to 30, and later landings changed nothing.
        EXPECT_EQ(h1[1] + h2[1], 30);
        EXPECT_TRUE(h1[1] == 0 || h2[1] == 0);
        EXPECT_EQ(h1[2] + h2[2], 31);
        EXPECT_EQ(h1[3] + h2[3], 250);
        // Only the topping-up step leaves a holding off the multiples of 100.
        EXPECT_TRUE(h1[3] % 100 == 0 || h2[3] % 100 == 0);
        EXPECT_EQ(h1[4] + h2[4], 5000);
    }
}

TEST_F(NewGame, theSearchStartsAtTheDrawnCountryAndWrapsAfterFifty)
{
    // Countries 48 to 50 have no room; 47 and 1 do. A draw of 48..50 must take country 1.
    std::uint32_t chosen = 0;
    bool found = false;
    for (std::uint32_t s = 0; s < 100000 && !found; ++s) {
        RandomGenerator g(s);
        const int first = g.draw_country();
        const int second = g.draw_country();
        found = first >= 48 && second >= 2 && second <= 47;
        chosen = s;
    }
    ASSERT_TRUE(found);
    std::vector<double> table(50, 0.0);
    table[0] = 100;
    table[46] = 100;
    set_capacities(table);
    RandomGenerator g(chosen);
    EXPECT_EQ(run_initial_allocation(game.state, allocation_target(game.state), g), AllocationEnd::target_reached);
    EXPECT_EQ(game.state.country_estimated[1][1], 100);
    EXPECT_EQ(game.state.country_estimated[2][47], 100);
    EXPECT_EQ(game.state.country_mouse, 47);
}

TEST_F(NewGame, bothStepsOfACycleMayLandInTheSameCountry)
{
    set_capacities({150});
    RandomGenerator g(5);
    run_initial_allocation(game.state, allocation_target(game.state), g);
    // Player 2's top-up saw player 1's new holding.
    EXPECT_EQ(game.state.country_estimated[1][1], 100);
    EXPECT_EQ(game.state.country_estimated[2][1], 50);
    EXPECT_EQ(game.state.country_mouse, 1);
}

TEST_F(NewGame, aNegativeCapacityGetsNothingAndLowersTheTarget)
{
    set_capacities({-250, 1000, 1000});
    EXPECT_EQ(allocation_target(game.state), 1750);
    RandomGenerator g(3);
    EXPECT_EQ(run_initial_allocation(game.state, 1750, g), AllocationEnd::target_reached);
    EXPECT_EQ(game.state.country_estimated[1][1] + game.state.country_estimated[2][1], 0);
    const int combined = game.state.country_estimated[1][2] + game.state.country_estimated[2][2] +
                         game.state.country_estimated[1][3] + game.state.country_estimated[2][3];
    EXPECT_GE(combined, 1750);
    EXPECT_LT(combined, 2000);
}

// Data on which the rules as written would never end: the game ends the allocation instead.
struct UnendingCase {
    const char* what;
    std::vector<double> capacities;
    AllocationEnd end;
};

std::ostream& operator<<(std::ostream& out, const UnendingCase& c) { return out << c.what; }

class UnendingAllocation : public NewGame, public ::testing::WithParamInterface<UnendingCase> {};

TEST_P(UnendingAllocation, endsWithSoundHoldings)
{
    const UnendingCase& c = GetParam();
    for (std::uint32_t s : {0u, 7u, 31337u}) {
        set_capacities(c.capacities);
        RandomGenerator g(s);
        EXPECT_EQ(run_initial_allocation(game.state, allocation_target(game.state), g), c.end);
        for (int i = 1; i <= countries; ++i) {
            const int h1 = game.state.country_estimated[1][i];
            const int h2 = game.state.country_estimated[2][i];
            EXPECT_GE(h1, 0);
            EXPECT_GE(h2, 0);
            EXPECT_LE(h1 + h2, std::max<std::int64_t>(0, rounded(game.state.country_capacity[i])));
        }
        EXPECT_GE(game.state.country_mouse, 1);
        EXPECT_LE(game.state.country_mouse, 50);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnendingAllocation,
    ::testing::Values(UnendingCase{"noCapacityAtAll", {}, AllocationEnd::no_room_left},
                      UnendingCase{"onlyNegative", {-5, -0.5}, AllocationEnd::no_room_left},
                      // Player 1 fills the last country with room; player 2's search finds none.
                      UnendingCase{"wholeCapacityFilledByPlayerOne", {100}, AllocationEnd::no_room_left},
                      // The target rounds 1 + 0.5 up to 2, the half country stays at 0: total 1 for ever.
                      UnendingCase{"halfCapacityTargetOutOfReach", {1, 0.5}, AllocationEnd::nothing_can_change}),
    [](const auto& test_info) { return std::string(test_info.param.what); });

TEST_F(NewGame, emptyOrZeroFilesEndTheNewGameSoundly)
{
    for (const std::string& text : {std::string(), country_file({{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}})}) {
        dir.write("countries.txt", text);
        game.start_new_game();
        for (int i = 1; i <= countries; ++i) {
            EXPECT_EQ(game.state.country_estimated[1][i], 0);
            EXPECT_EQ(game.state.country_estimated[2][i], 0);
        }
        EXPECT_EQ(game.state.capacity_total, 0.0);
        EXPECT_GE(game.state.country_mouse, 1);
        EXPECT_LE(game.state.country_mouse, 50);
    }
}

TEST_F(NewGame, aFileThatCannotBeReadStopsAfterTheResetAndKeepsTheOldCapacities)
{
    dir.write("countries.txt", sample_file());
    game.start_new_game();
    const GameState previous = game.state;
    game.state.year = 2010;
    game.state.productivity_2 = 0.5;
    game.state.country_mouse = 33;

    dir.write("countries.txt", "Pays\n1 2 trois\n");
    EXPECT_EQ(failure(), messages::invalid_numeric_input);
    const GameState& s = game.state;
    for (int i = 1; i <= countries; ++i) {
        EXPECT_EQ(s.country_estimated[1][i], 0);
        EXPECT_EQ(s.country_estimated[2][i], 0);
    }
    EXPECT_EQ(s.invest, 100);
    EXPECT_EQ(s.year, 2000);
    EXPECT_EQ(panels.Memo6.lines(), Lines{"2000"});
    EXPECT_EQ(s.productivity_2, 1.0);
    EXPECT_TRUE(s.action1);
    EXPECT_EQ(s.country_mouse, 1);
    EXPECT_EQ(s.country_names[18], "Bresil");
    EXPECT_EQ(s.countries_datas[1][1], 1.0);
    EXPECT_EQ(s.countries_datas[1][2], 2.0);
    EXPECT_EQ(s.country_capacity, previous.country_capacity);
    EXPECT_EQ(s.capacity_total, previous.capacity_total);
    EXPECT_EQ(s.world_bits, 38000);

    std::filesystem::remove(dir.path() / "countries.txt");
    EXPECT_EQ(failure(), messages::file_not_found);

    dir.write("countries.txt", sample_file());
    game.start_new_game();
    EXPECT_EQ(game.state.country_estimated, previous.country_estimated);
}

TEST_F(NewGame, capacityBeyondTheRangeOfADoubleOverflows)
{
    dir.write("countries.txt",
              country_file({record_with_capacity_figure(10, 10), {1e300, 0, 1e300, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(failure(), messages::fp_overflow);
    EXPECT_NEAR(game.state.country_capacity[1], 10.0, 1e-12); // the country before is replaced
}

TEST_F(NewGame, capacityTotalBeyondTheRangeOfADoubleOverflows)
{
    // 100 × 1e154 × 1e154 × 0.001 = 1e307 per country: the capacities fit, their sum does not.
    const std::array<double, 12> huge{1e154, 0, 1e154, 1e154, 1e154, 1e154, 1e154, 1e154, 1e154, 1e154, 1e154, 1e154};
    std::vector<std::array<double, 12>> records(20, huge);
    dir.write("countries.txt", country_file(records));
    EXPECT_EQ(failure(), messages::fp_overflow);
}

struct LimitCase {
    const char* what;
    std::vector<std::array<double, 12>> records;
    std::string_view message;
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.what; }

class DataBeyondLimits : public NewGame, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(DataBeyondLimits, stopsBeforeTheAllocation)
{
    dir.write("countries.txt", country_file(GetParam().records));
    EXPECT_EQ(failure(), GetParam().message);
    for (int i = 1; i <= countries; ++i)
        EXPECT_EQ(game.state.country_estimated[1][i] + game.state.country_estimated[2][i], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataBeyondLimits,
    ::testing::Values(
        // A capacity of 1e19 cannot be rounded to a 64-bit integer when the target is formed.
        LimitCase{"capacityBeyondInt64", {record_with_capacity_figure(1e10, 1e10)}, messages::fp_invalid_operation},
        LimitCase{"capacityBeyondInt32", {record_with_capacity_figure(3e5, 1e5)}, messages::capacities_beyond_limits},
        LimitCase{"targetJustAboveTheLimit",
                  {record_with_capacity_figure(2147483548, 10)},
                  messages::capacities_beyond_limits}),
    [](const auto& test_info) { return std::string(test_info.param.what); });

TEST_F(NewGame, targetAtTheLimitIsAllocated)
{
    set_capacities({2147483547.0});
    EXPECT_EQ(allocation_target(game.state), 2147483547);
    RandomGenerator g(1);
    run_initial_allocation(game.state, 2147483547, g);
    EXPECT_EQ(std::int64_t{game.state.country_estimated[1][1]} + game.state.country_estimated[2][1], 2147483547);
}

// The target as the rules form it: each running value plus the next capacity rounded
// exactly, the running value kept in 32 bits, the limits judged on the total without wrapping.
struct TargetCase {
    const char* what;
    std::vector<double> capacities;
    std::int64_t target; // meaningful when message is empty
    std::string_view message;
    // How the allocation run on an accepted target ends: "" when the rules take it to an end.
    std::string_view allocation{};
    std::uint32_t seed = 20131;
};

std::ostream& operator<<(std::ostream& out, const TargetCase& c) { return out << c.what; }

class AllocationTarget : public NewGame, public ::testing::WithParamInterface<TargetCase> {};

std::string target_failure(const GameState& s, std::int32_t (*target)(const GameState&), std::int64_t& value)
{
    try {
        value = target(s);
    } catch (const GameError& e) {
        return e.what();
    }
    return "";
}

TEST_P(AllocationTarget, isFormedAsTheRulesSay)
{
    const TargetCase& c = GetParam();
    set_capacities(c.capacities);
    std::int64_t mine = 0;
    std::int64_t theirs = 0;
    EXPECT_EQ(target_failure(game.state, allocation_target, mine), c.message);
    EXPECT_EQ(target_failure(game.state, reference::allocation_target, theirs), c.message);
    if (c.message.empty()) {
        EXPECT_EQ(mine, c.target);
        EXPECT_EQ(theirs, c.target);
    }
}

constexpr double just_below_half = 0.49999999999999994449; // 0.5 - 2^-54
constexpr double two_to_63 = 9223372036854775808.0;

// Country 1 takes one landing of invest in fifty and then changes nothing, so the total can be
// an odd number of hundreds; country 50 holds room beyond 2^31 that country 2 takes off the
// target, which is the limit itself. A cycle that begins 47 below the target and lands both
// steps in country 50 would carry the total to 2^31 + 52; seed 3 meets such a cycle.
const std::vector<double> total_passing_the_limit = [] {
    std::vector<double> table(countries, 0.0);
    table[0] = 100.4;
    table[1] = -0x1p33 + 2147483547.0 - 100;
    table[49] = 0x1p33;
    return table;
}();

const std::vector<TargetCase> target_cases = {
    // 4097 + (0.5 - 2^-54) formed with a 64-bit significand is the tie 4097.5, which goes to 4098.
    TargetCase{"sumJustBelowAHalfAfterAnOddValue", {4097, just_below_half}, 4097, ""},
    TargetCase{"sumJustBelowAHalfAfterAnEvenValue", {4096, just_below_half}, 4096, ""},
    TargetCase{"tieAfterAnEvenValueGoesDown", {2, 0.5}, 2, ""},
    TargetCase{"tieAfterAnOddValueGoesUp", {3, 0.5}, 4, ""},
    TargetCase{"negativeTieGoesToEven", {-2.5, 0, -0.5}, -2, ""},
    // The running value passes below -2^31 on the way; the capacities sum to -3e8.
    TargetCase{"runningValueWrapsBelowAndComesBack", {-2.2e9, 1.9e9}, -300000000, ""},
    // The positive capacities alone pass the limit; the total is 5.
    TargetCase{"positiveCapacitiesBeyondTheLimitTotalInside", {2147483648.0, -2147483643}, 5, ""},
    TargetCase{"runningValueWrapsAboveAndComesBack", {2e9, 2e9, -3.9e9}, 100000000, ""},
    // 2^31 wraps to -2^31, which is even: the tie stays there, as it would unwrapped.
    TargetCase{"tieOnAWrappedRunningValue", {2147483647, 1, 0.5, -2147483648.0}, 0, ""},
    TargetCase{"theLimitItself", {2147483000, 547}, 2147483547, ""},
    TargetCase{"oneAboveTheLimit", {2147483000, 548}, 0, messages::capacities_beyond_limits},
    TargetCase{"theLowestTarget", {-2147483000, -648}, -2147483648, ""},
    TargetCase{"oneBelowTheLowestTarget", {-2147483000, -649}, 0, messages::capacities_beyond_limits},
    TargetCase{"aTieThatCrossesTheLimit", {2147483546, 1.5}, 0, messages::capacities_beyond_limits},
    // 0 + 2^63 cannot be rounded into 64 bits; -1 + 2^63 can, and the total is then too large.
    TargetCase{"sumBeyondInt64", {two_to_63}, 0, messages::fp_invalid_operation},
    TargetCase{"sumJustInsideInt64", {-1, two_to_63}, 0, messages::capacities_beyond_limits},
    // Wrapping keeps the running value small, so the second sum is formed in range.
    TargetCase{"twoHugeNegativesEachInRange", {-9.2e18, -9.2e18}, 0, messages::capacities_beyond_limits},
    // The fault is met in index order: before the total is ever judged, even when the
    // earlier countries are already beyond the limits.
    TargetCase{"faultAfterDataBeyondTheLimits", {3e9, 1e19, -3e9}, 0, messages::fp_invalid_operation},
    TargetCase{"infiniteCapacity", {1, std::numeric_limits<double>::infinity()}, 0, messages::fp_invalid_operation},
    TargetCase{"notANumber", {std::numeric_limits<double>::quiet_NaN()}, 0, messages::fp_invalid_operation},
    TargetCase{"aTotalThatWouldPassTheLimit", total_passing_the_limit, 2147483547, "",
               messages::capacities_beyond_limits, 3},
    // Country 1 fills to 2147483501 in the cycles near the limit, country 2 never changes, and
    // the tie rounded up in the target leaves it out of reach: nothing can change any more.
    TargetCase{"aTieAboveWhatTheHoldingsReachNearTheLimit", {2147483501, 0.5}, 2147483502, ""},
    // The same room in one country: the total grows by two hundreds a cycle and lands on the target.
    TargetCase{"theLimitInOneCountryOffsetByANegativeOne", {0x1p33, -0x1p33 + 2147483547.0}, 2147483547, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, AllocationTarget, ::testing::ValuesIn(target_cases),
                         [](const auto& test_info) { return std::string(test_info.param.what); });

class AllocationOnTarget : public AllocationTarget {};

// The allocation on every target the rules accept: it agrees with the step-by-step rules, and a
// step that would carry a holding, a combined holding or the total past 2^31 - 1 is refused
// with the beyond-limits failure, the state left as it stood before that step.
TEST_P(AllocationOnTarget, agreesWithTheRulesAndNeverPassesTheLimit)
{
    const TargetCase& c = GetParam();
    set_capacities(c.capacities);
    GameState expected = game.state;
    const std::int32_t target = allocation_target(game.state);
    RandomGenerator mine(c.seed);
    RandomGenerator theirs(c.seed);
    auto ending = [&](auto run) -> std::string {
        try {
            run();
        } catch (const GameError& e) {
            return e.what();
        }
        return "";
    };
    AllocationEnd my_end{};
    AllocationEnd their_end{};
    EXPECT_EQ(ending([&] { my_end = run_initial_allocation(game.state, target, mine); }), c.allocation);
    EXPECT_EQ(ending([&] { their_end = reference::allocation(expected, target, theirs); }), c.allocation);
    if (c.allocation.empty()) {
        EXPECT_EQ(my_end, their_end);
    }
    EXPECT_EQ(game.state.country_estimated, expected.country_estimated);
    EXPECT_EQ(game.state.country_mouse, expected.country_mouse);
    EXPECT_EQ(mine.seed(), theirs.seed());
    std::int64_t total = 0;
    for (int i = 1; i <= countries; ++i) {
        EXPECT_GE(game.state.country_estimated[1][i], 0) << "country " << i;
        EXPECT_GE(game.state.country_estimated[2][i], 0) << "country " << i;
        total += std::int64_t{game.state.country_estimated[1][i]} + game.state.country_estimated[2][i];
    }
    EXPECT_LE(total, std::numeric_limits<std::int32_t>::max());
}

std::vector<TargetCase> accepted_targets()
{
    std::vector<TargetCase> accepted;
    std::copy_if(target_cases.begin(), target_cases.end(), std::back_inserter(accepted),
                 [](const TargetCase& c) { return c.message.empty(); });
    return accepted;
}

INSTANTIATE_TEST_SUITE_P(Cases, AllocationOnTarget, ::testing::ValuesIn(accepted_targets()),
                         [](const auto& test_info) { return std::string(test_info.param.what); });

// A new game on data whose capacities are refused in part only by a wrong reading of the
// limits: both are allocated, and the allocation agrees with the step-by-step one.
TEST_F(NewGame, dataInsideTheLimitsWithLargeCapacitiesIsAllocated)
{
    const std::vector<std::vector<double>> tables = {
        {-2.2e9, 1.9e9, 1000},
        {2147483648.0, -2147483643},
        {2e9, 2e9, -3.9e9, 250.5},
        {4097, just_below_half, 30.2},
    };
    for (const auto& table : tables) {
        for (std::uint32_t s : {1u, 4242u}) {
            set_capacities(table);
            GameState expected = game.state;
            const std::int32_t target = allocation_target(game.state);
            RandomGenerator mine(s);
            RandomGenerator theirs(s);
            EXPECT_EQ(run_initial_allocation(game.state, target, mine),
                      reference::allocation(expected, target, theirs));
            EXPECT_EQ(game.state.country_estimated, expected.country_estimated) << "seed " << s;
            EXPECT_EQ(game.state.country_mouse, expected.country_mouse) << "seed " << s;
            for (int i = 1; i <= countries; ++i)
                EXPECT_GE(game.state.country_estimated[1][i], 0);
        }
    }
}

// A bound stops the allocation after exactly that many cycles, as the step-by-step one stops,
// and the holdings are sound at every stop.
TEST_F(NewGame, aBoundedAllocationStopsWhereTheStepByStepOneStops)
{
    const std::vector<std::vector<double>> tables = {
        {30.2, 30.7, 250, 1000.4, 0, -20, 420.5, 99.9},
        {1, 0.5},
        {150.5, 350.5, 251.5, 50},
        {100},
    };
    for (const auto& table : tables) {
        for (std::int64_t bound = 1; bound <= 40; ++bound) {
            set_capacities(table);
            GameState expected = game.state;
            const std::int32_t target = allocation_target(game.state);
            RandomGenerator mine(77);
            RandomGenerator theirs(77);
            const AllocationEnd end = run_initial_allocation(game.state, target, mine, {bound});
            EXPECT_EQ(end, reference::allocation(expected, target, theirs, bound)) << "bound " << bound;
            EXPECT_EQ(game.state.country_estimated, expected.country_estimated) << "bound " << bound;
            EXPECT_EQ(game.state.country_mouse, expected.country_mouse) << "bound " << bound;
            EXPECT_EQ(mine.seed(), theirs.seed()) << "bound " << bound;
            for (int i = 1; i <= countries; ++i) {
                const std::int32_t h1 = game.state.country_estimated[1][i];
                const std::int32_t h2 = game.state.country_estimated[2][i];
                EXPECT_GE(h1, 0);
                EXPECT_GE(h2, 0);
                EXPECT_LE(h1 + h2, std::max<std::int64_t>(0, rounded(game.state.country_capacity[i])));
            }
        }
    }
}

// Far targets are reached in long runs of plain steps taken at once: each run must leave the
// holdings, the last country and the generator where the steps one by one leave them, and a
// bound that falls inside a run must stop it on that cycle.
TEST_F(NewGame, longRunsOfStepsAgreeWithTheStepByStepRules)
{
    std::vector<double> two_countries(countries, 0.0);
    two_countries[9] = 1.5e6;
    two_countries[40] = 1.2e6 + 0.7;
    const std::vector<std::vector<double>> tables = {
        std::vector<double>(countries, 40000.3),
        two_countries,
        {3e6, 150.5, 30.2, 2.5e6 + 0.5, 250, 99.9, 1e6},
        {4e6},
    };
    for (const auto& table : tables) {
        for (const std::int64_t bound : {unbounded_cycles, std::int64_t{1}, std::int64_t{63}, std::int64_t{64},
                                         std::int64_t{65}, std::int64_t{4097}, std::int64_t{9000}}) {
            for (const std::uint32_t s : {3u, 0xDEADBEEFu}) {
                set_capacities(table);
                GameState expected = game.state;
                const std::int32_t target = allocation_target(game.state);
                RandomGenerator mine(s);
                RandomGenerator theirs(s);
                EXPECT_EQ(run_initial_allocation(game.state, target, mine, {bound}),
                          reference::allocation(expected, target, theirs, bound));
                EXPECT_EQ(game.state.country_estimated, expected.country_estimated) << "bound " << bound;
                EXPECT_EQ(game.state.country_mouse, expected.country_mouse) << "bound " << bound;
                EXPECT_EQ(mine.seed(), theirs.seed()) << "bound " << bound;
            }
        }
    }
}

// Data whose long runs of cycles land mostly where nothing changes: a few countries take every
// step and the others keep room at a capacity of 0.4 without ever changing. The runs are
// counted by the seeds that land in each country that takes steps when those are few, by pairs
// of drawn countries when they are many, and in stretches side by side once a run passes two
// million cycles (the first case); each must leave the game where the steps one by one leave it, also when a
// bound stops it inside a run.
struct IdleCountriesCase {
    const char* what;
    int stepping;    // countries that take steps, spread over the 50
    double capacity; // of each of them
};

std::ostream& operator<<(std::ostream& out, const IdleCountriesCase& c) { return out << c.what; }

class RunsAmongIdleCountries : public NewGame, public ::testing::WithParamInterface<IdleCountriesCase> {};

TEST_P(RunsAmongIdleCountries, agreeWithTheStepByStepRules)
{
    const IdleCountriesCase& c = GetParam();
    std::vector<double> capacities(countries, 0.4);
    for (int k = 0; k < c.stepping; ++k)
        capacities[static_cast<std::size_t>(k * countries / c.stepping + 3) % countries] = c.capacity;
    for (const std::int64_t bound : {unbounded_cycles, std::int64_t{200'001}}) {
        set_capacities(capacities);
        GameState expected = game.state;
        const std::int32_t target = allocation_target(game.state);
        RandomGenerator mine(0x5EED);
        RandomGenerator theirs(0x5EED);
        EXPECT_EQ(run_initial_allocation(game.state, target, mine, {bound}),
                  reference::allocation(expected, target, theirs, bound));
        EXPECT_EQ(game.state.country_estimated, expected.country_estimated) << "bound " << bound;
        EXPECT_EQ(game.state.country_mouse, expected.country_mouse) << "bound " << bound;
        EXPECT_EQ(mine.seed(), theirs.seed()) << "bound " << bound;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunsAmongIdleCountries,
                         ::testing::Values(IdleCountriesCase{"oneTakingSteps", 1, 10e6 + 0.7},
                                           IdleCountriesCase{"threeTakingSteps", 3, 2e6 + 0.2},
                                           IdleCountriesCase{"sevenTakingSteps", 7, 1e6 + 0.5},
                                           IdleCountriesCase{"eightTakingSteps", 8, 2e6},
                                           IdleCountriesCase{"twentyTakingSteps", 20, 1e6 + 0.9}),
                         [](const auto& test_info) { return std::string(test_info.param.what); });

// Moving the generator on by n draws at once is making the n draws.
TEST(RandomGeneratorJump, skippingIsDrawing)
{
    for (const std::uint64_t n : {0ull, 1ull, 2ull, 7ull, 8ull, 9ull, 1000ull, 65537ull, 1234567ull}) {
        for (const std::uint32_t s : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) {
            RandomGenerator drawn(s);
            RandomGenerator skipped(s);
            for (std::uint64_t k = 0; k < n; ++k)
                drawn.draw_country();
            skipped.skip(n);
            EXPECT_EQ(skipped.seed(), drawn.seed()) << n << " draws from " << s;
        }
    }
    // The generator has the full period of 2^32 draws.
    RandomGenerator round_trip(12345);
    round_trip.skip(std::uint64_t{1} << 32);
    EXPECT_EQ(round_trip.seed(), 12345u);
    round_trip.skip((std::uint64_t{1} << 32) - 1);
    round_trip.draw_country();
    EXPECT_EQ(round_trip.seed(), 12345u);
}

// Near the limit the total of one cycle could pass 2^31 - 1. The cycles before that one run
// as the rules say; the step that would pass the limit ends the allocation with the
// beyond-limits failure instead of letting the total and the holdings wrap.
TEST_F(NewGame, aStepThatWouldCarryTheTotalPastTheLimitIsRefused)
{
    constexpr std::uint32_t wrapping_seed = 3;
    // Two steps of invest a cycle at most: this many cycles stay below the limit.
    constexpr std::int64_t cycles_before_the_limit = (2147483547 - 200) / 200;
    set_capacities(total_passing_the_limit);
    const std::int32_t target = allocation_target(game.state);
    ASSERT_EQ(target, 2147483547);
    {
        RandomGenerator g(wrapping_seed);
        EXPECT_EQ(run_initial_allocation(game.state, target, g, {cycles_before_the_limit}),
                  AllocationEnd::cycle_bound_reached);
    }
    set_capacities(total_passing_the_limit);
    RandomGenerator g(wrapping_seed);
    std::string message;
    try {
        run_initial_allocation(game.state, target, g);
    } catch (const GameError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, messages::capacities_beyond_limits);
    const auto& h1 = game.state.country_estimated[1];
    const auto& h2 = game.state.country_estimated[2];
    std::int64_t total = 0;
    for (int i = 1; i <= countries; ++i)
        total += std::int64_t{h1[i]} + h2[i];
    // Left as it stood before the refused step, which would have passed the limit.
    EXPECT_LE(total, std::numeric_limits<std::int32_t>::max());
    EXPECT_GT(total + invest_at_new_game, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(h1[1] + h2[1], 100);
    EXPECT_GE(std::min(h1[50], h2[50]), 0);
    EXPECT_EQ(game.state.country_mouse, 50) << "the refused step's country";
}

// Attached files replace the current directory's: the game reads its figures from memory and
// the export writes there; a bound in the options stops the allocation with sound holdings.
TEST_F(NewGame, attachedFilesAndABoundAreWhatTheGameUses)
{
    dir.write("countries.txt", "Pays\n1 2 trois\n");
    const std::string sample = sample_file();
    MemoryFiles files;
    files.country_data = sample;
    game.attach_files(files);
    EXPECT_EQ(game.start_new_game({10}), AllocationEnd::cycle_bound_reached);
    std::int64_t total = 0;
    for (int i = 1; i <= countries; ++i) {
        EXPECT_GE(game.state.country_estimated[1][i], 0);
        EXPECT_GE(game.state.country_estimated[2][i], 0);
        total += game.state.country_estimated[1][i] + game.state.country_estimated[2][i];
    }
    EXPECT_GT(total, 0);
    EXPECT_LE(total, 10 * 2 * 100); // ten cycles of two steps

    CountOnlyWindow window;
    game.export_sector_breakdown(breakdown_variant::ratio_breakdown, window);
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(std::count(files.breakdown.begin(), files.breakdown.end(), '\n'), 10);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "transmis.txt"));

    EXPECT_EQ(game.start_new_game(), AllocationEnd::target_reached);
}

} // namespace
