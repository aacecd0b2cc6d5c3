// SPDX-License-Identifier: MIT
#include "country_file_fixture.h"
#include "fake_panels.h"
#include "game.h"
#include "game_error.h"
#include "initial_allocation.h"
#include "messages.h"
#include "reference_allocation.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace quorvane;

namespace {

std::int64_t rounded(double value)
{
    return round_to_int64(value);
}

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
            game.state.country_capacity[i] = i <= static_cast<int>(capacities.size()) ? capacities[i - 1] : 0.0;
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
        long double a = static_cast<long double>(sector_weight_table[j].col1_share) * 3.0L * (j) * 0.001L + expected;
        long double b = 100.0L / 50.0L * sector_weight_table[j].col2_share * (j) * 0.001L;
        expected = static_cast<double>(a + b);
    }
    EXPECT_EQ(game.state.country_capacity[1], static_cast<double>(expected));
    // By hand: the sum over j of j × (3 × col1_share + 2 × col2_share), in thousandths.
    EXPECT_NEAR(game.state.country_capacity[1], 14.37, 1e-12);
    EXPECT_NEAR(game.state.country_capacity[2], 30.2, 1e-12);
    EXPECT_EQ(game.state.capacity_total,
              static_cast<double>(static_cast<long double>(game.state.country_capacity[1]) + game.state.country_capacity[2]));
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
        {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
         100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
         100, 100, 100, 100, 100, 100, 100, 100, 100, 100.5},
    };
    for (const auto& table : tables) {
        for (std::uint32_t s : {0u, 1u, 99u, 123456789u, 0xFFFFFFFFu}) {
            set_capacities(table);
            GameState expected = game.state;
            const std::int32_t target = allocation_target(game.state);
            RandomGenerator mine(s), reference(s);
            run_initial_allocation(game.state, target, mine);
            reference_allocation(expected, target, reference);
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

std::ostream& operator<<(std::ostream& out, const UnendingCase& c)
{
    return out << c.what;
}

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
    [](const auto& info) { return std::string(info.param.what); });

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
    dir.write("countries.txt", country_file({record_with_capacity_figure(10, 10),
                                             {1e300, 0, 1e300, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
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

std::ostream& operator<<(std::ostream& out, const LimitCase& c)
{
    return out << c.what;
}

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
                  messages::capacities_beyond_limits},
        // The target stays small, but the holdings could still add up past 32 bits.
        LimitCase{"positiveSumBeyondInt32",
                  {record_with_capacity_figure(1.5e5, 1e5), record_with_capacity_figure(-1.5e5, 1e5),
                   record_with_capacity_figure(1.5e5, 1e5)},
                  messages::capacities_beyond_limits}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(NewGame, targetAtTheLimitIsAllocated)
{
    set_capacities({2147483547.0});
    EXPECT_EQ(allocation_target(game.state), 2147483547);
    RandomGenerator g(1);
    run_initial_allocation(game.state, 2147483547, g);
    EXPECT_EQ(std::int64_t{game.state.country_estimated[1][1]} + game.state.country_estimated[2][1], 2147483547);
}

} // namespace
