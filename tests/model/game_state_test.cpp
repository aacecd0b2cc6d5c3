// SPDX-License-Identifier: MIT
// Tests of the menus' choice of a country and of the state it leaves.
#include "fake_panels.h"
#include "game.h"

#include <gtest/gtest.h>

using namespace quorvane;

// Pins down what a default GameState holds, spot-checks the fixed country and sector tables, then
// drives select_country through a table of cases. Each case builds its own Game and FakePanels, so
// nothing carries over from one to the next and the order of the tests does not matter.
TEST(GameState, everythingStartsAtZeroFalseOrEmpty)
{
    const GameState s;
    EXPECT_EQ(s.country_mouse, 0);
    EXPECT_FALSE(s.action1 || s.action2 || s.action3 || s.action4);
    EXPECT_EQ(s.invest, 0);
    EXPECT_EQ(s.world_bits, 0);
    EXPECT_EQ(s.year, 0);
    EXPECT_EQ(s.capacity_total, 0.0);
    for (double v :
         {s.productivity_1, s.active_pct_1, s.productivity_2, s.active_pct_2, s.world_output_1, s.world_output_2})
        EXPECT_EQ(v, 0.0);
    // Countries, players, figures and sectors count from 1, so element 0 of these arrays is not
    // checked.
    for (int i = 1; i <= countries; ++i) {
        EXPECT_TRUE(s.country_names[i].empty());
        EXPECT_EQ(s.country_capacity[i], 0.0);
        for (int p = 1; p <= 4; ++p)
            EXPECT_EQ(s.country_estimated[p][i], 0);
        for (int k = 1; k <= figures_per_country; ++k)
            EXPECT_EQ(s.countries_datas[i][k], 0.0);
    }
    for (int j = 1; j <= sectors; ++j) {
        EXPECT_EQ(s.sector_weights[j], SectorWeight{});
        EXPECT_EQ(s.sector_breakdown[j], 0.0);
    }
}

TEST(GameTables, countryTableHasTheMenuOrder)
{
    // Looking at both ends and at places between catches a name added or dropped, which would
    // shift those after it.
    EXPECT_EQ(country_table[1], "Ghana");
    EXPECT_EQ(country_table[18], "Bresil");
    EXPECT_EQ(country_table[30], "Iran");
    EXPECT_EQ(country_table[40], "Grande Bretagne");
    EXPECT_EQ(country_table[50], "Laos");
}

TEST(GameTables, everySectorWeightRowSumsToAHundred)
{
    for (int j = 1; j <= sectors; ++j)
        EXPECT_EQ(sector_weight_table[j].col1_share + sector_weight_table[j].col2_share, 100) << "sector " << j;
    // The sum alone would miss swapped columns, as 95 + 5 is also 100; these two rows fix which
    // column is which.
    EXPECT_EQ(sector_weight_table[4], (SectorWeight{5, 95}));
    EXPECT_EQ(sector_weight_table[9], (SectorWeight{0, 100}));
}

struct SelectionCase {
    std::int32_t before;
    std::int32_t chosen;
    // Equals chosen when that lies in 1..50, otherwise before.
    std::int32_t after;
};

class SelectCountry : public ::testing::TestWithParam<SelectionCase> {};

// The menus' only operation: it moves the selection and touches nothing else, not even a panel.
TEST_P(SelectCountry, storesAValidIndexAndNothingElse)
{
    const SelectionCase c = GetParam();
    FakePanels panels;
    Game game;
    game.attach_panels(panels.panels());
    game.state.country_mouse = c.before;
    // A value other than the default, so that a selection which reset the state would show.
    game.state.sector_breakdown[3] = 12.5;

    game.select_country(c.chosen);

    EXPECT_EQ(game.state.country_mouse, c.after);
    EXPECT_EQ(game.state.year, 0);
    EXPECT_EQ(game.state.sector_breakdown[3], 12.5);
    // Selecting stores the index only; the names stay empty until a new game fills them.
    EXPECT_TRUE(game.state.country_names[c.after].empty());
    // Each panel starts with one line, its own name, so an appended line would make the count 2.
    for (const auto* panel : {&panels.Memo1, &panels.Memo2, &panels.Memo5, &panels.Memo6, &panels.Memo7})
        EXPECT_EQ(panel->lines().size(), 1u);
    EXPECT_EQ(panels.Memo7.lines(), Lines{"Memo7"});
}

// Both ends of the range, a change, the same country again, then 0, 51 and -1, which each leave 7
// selected.
INSTANTIATE_TEST_SUITE_P(Indexes, SelectCountry,
                         ::testing::Values(SelectionCase{0, 1, 1}, SelectionCase{0, 50, 50}, SelectionCase{18, 30, 30},
                                           SelectionCase{34, 34, 34}, SelectionCase{7, 0, 7}, SelectionCase{7, 51, 7},
                                           SelectionCase{7, -1, 7}));
