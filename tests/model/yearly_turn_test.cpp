// SPDX-License-Identifier: MIT
// Tests of the yearly turn in each production mode.
#include "fake_panels.h"
#include "game.h"
#include "new_game_like_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

using quorvane::Game;
using quorvane::production_mode;

namespace {

// Short names for the tables below; being constexpr, they also serve as case labels in mode_name.
constexpr production_mode manual_only = production_mode::manual_only;
constexpr production_mode mixed = production_mode::manual_and_automaton;
constexpr production_mode automaton_only = production_mode::automaton_only;

// The last mode leaves the switch for the final return, so each path returns a name. With no
// default label, a compiler can warn when a mode is added and not handled here.
const char* mode_name(production_mode mode)
{
    switch (mode) {
    case manual_only:
        return "manual_only";
    case mixed:
        return "manual_and_automaton";
    case automaton_only:
        break;
    }
    return "automaton_only";
}

// GoogleTest builds a new fixture for each test, so a test begins with its own game, with the
// panels attached and no new game started.
class YearlyTurn : public ::testing::Test {
protected:
    YearlyTurn() { game.attach_panels(panels.panels()); }

    // Sets up only the state and leaves the panels attached, so a test can call it again midway to
    // begin a second run.
    void start_like_new_game() { set_up_as_new_game(game.state); }

    // The third line of a world panel, one entry per turn.
    std::vector<std::string> percentages_over(const std::vector<production_mode>& modes, int turns,
                                              const quorvane::LinePanel& panel)
    {
        // Plays on from the current state, cycling through the modes: with three modes, turn 3
        // uses the first again. The list must not be empty, since its size is the divisor. Index 2
        // is read after each turn, which relies on the panel being rewritten each year rather than
        // added to.
        std::vector<std::string> shown;
        for (int turn = 0; turn < turns; ++turn) {
            game.play_year(modes[static_cast<std::size_t>(turn) % modes.size()]);
            shown.push_back(panel.lines().at(2));
        }
        return shown;
    }

    Game game;
    FakePanels panels;
};

// Only player 1's figures vary with the mode; player 2's are the same in each case and stand in
// the test body.
struct WorkedExampleCase {
    production_mode mode;
    double productivity_1;
    double active_pct_1;
    Lines memo1;
};

// GoogleTest finds this by the parameter's namespace and prints the mode's name in place of the
// struct's raw bytes.
void PrintTo(const WorkedExampleCase& param, std::ostream* out) { *out << mode_name(param.mode); }

// YearlyTurn is a plain fixture, so the parameter interface is added here; TEST_F can still use
// the base directly.
class YearlyTurnWorkedExample : public YearlyTurn, public ::testing::WithParamInterface<WorkedExampleCase> {};

// Player 1 holds 100 bits in all and player 2 holds 200, spread over a few countries.
TEST_P(YearlyTurnWorkedExample, showsBothWorldPanelsAndTheNextYear)
{
    start_like_new_game();
    // The first index is the player and the second the country, counted from 1. The holdings are
    // spread out to show that the whole row is summed.
    game.state.country_estimated[1][3] = 40;
    game.state.country_estimated[1][50] = 60;
    game.state.country_estimated[2][1] = 150;
    game.state.country_estimated[2][27] = 50;

    game.play_year(GetParam().mode);

    EXPECT_EQ(panels.Memo1.lines(), GetParam().memo1);
    EXPECT_EQ(panels.Memo2.lines(), (Lines{" MONDE : ", "196 bits CA", "99% pop.act."}));
    EXPECT_EQ(panels.Memo6.lines(), Lines{"2001"});
    EXPECT_EQ(game.state.year, 2001);
    // The tolerances allow for rounding, as 0.93 and 0.98 have no exact double. StoredParameters
    // checks the exact bits.
    EXPECT_NEAR(game.state.productivity_1, GetParam().productivity_1, 1e-15);
    EXPECT_NEAR(game.state.active_pct_1, GetParam().active_pct_1, 1e-13);
    EXPECT_NEAR(game.state.productivity_2, 0.98, 1e-15);
    EXPECT_NEAR(game.state.active_pct_2, 99.0, 1e-13);
    EXPECT_NEAR(game.state.world_output_2, 196.0, 1e-12);
}

// Each turn keeps nine tenths of the old value and adds an amount set by the mode. From 1.0 and
// 100, manual_only gives 0.9 + 0.03 and 90 + 10, mixed 0.9 + 0.08 and 90 + 9, automaton_only 0.9 +
// 0.1 and 90 + 0. The output uses the new productivity: 100 bits * 0.93 shows 93.
INSTANTIATE_TEST_SUITE_P(
    AllModes, YearlyTurnWorkedExample,
    ::testing::Values(WorkedExampleCase{manual_only, 0.93, 100, {" MONDE : ", "93 bits CA", "100% pop.act."}},
                      WorkedExampleCase{mixed, 0.98, 99, {" MONDE : ", "98 bits CA", "99% pop.act."}},
                      WorkedExampleCase{automaton_only, 1.0, 90, {" MONDE : ", "100 bits CA", "90% pop.act."}}));

struct FirstTurnCase {
    production_mode mode;
    std::string memo1_percentage;
};

void PrintTo(const FirstTurnCase& param, std::ostream* out) { *out << mode_name(param.mode); }

class YearlyTurnBeforeAnyNewGame : public YearlyTurn, public ::testing::WithParamInterface<FirstTurnCase> {};

// Without a new game the old values are zero, so the percentages show the mode's increment alone:
// 10, 9 or 0. The year goes from 0 to 1, and empty holdings give no output whatever the
// productivity.
TEST_P(YearlyTurnBeforeAnyNewGame, runsOnTheAllZeroState)
{
    game.play_year(GetParam().mode);

    EXPECT_EQ(panels.Memo1.lines(), (Lines{" MONDE : ", "0 bits CA", GetParam().memo1_percentage}));
    EXPECT_EQ(panels.Memo2.lines(), (Lines{" MONDE : ", "0 bits CA", "9% pop.act."}));
    EXPECT_EQ(panels.Memo6.lines(), Lines{"1"});
    EXPECT_EQ(game.state.world_output_1, 0.0);
    EXPECT_EQ(game.state.world_output_2, 0.0);
}

INSTANTIATE_TEST_SUITE_P(AllModes, YearlyTurnBeforeAnyNewGame,
                         ::testing::Values(FirstTurnCase{manual_only, "10% pop.act."},
                                           FirstTurnCase{mixed, "9% pop.act."},
                                           FirstTurnCase{automaton_only, "0% pop.act."}));

TEST_F(YearlyTurn, playerOnePercentageUnderAutomatonDecaysToZeroAndStaysThere)
{
    // The percentage after n turns is 100 * 0.9^n, which drops below the smallest normal double
    // after about 6770 turns.
    start_like_new_game();
    // 8000 turns take the percentage down into the subnormal doubles, which must stay silent.
    const std::vector<std::string> shown = percentages_over({automaton_only}, 8000, panels.Memo1);

    // The display rounds to the nearest whole number: 72.9 shows as 73 and 65.61 as 66.
    const std::vector<std::string> first_ten(shown.begin(), shown.begin() + 10);
    EXPECT_EQ(first_ten, (std::vector<std::string>{"90% pop.act.", "81% pop.act.", "73% pop.act.", "66% pop.act.",
                                                   "59% pop.act.", "53% pop.act.", "48% pop.act.", "43% pop.act.",
                                                   "39% pop.act.", "35% pop.act."}));
    // Turn n is at index n - 1. Turn 39 holds about 1.64 and shows 2, turn 40 about 1.48, turn 50
    // about 0.52 and still 1, turn 51 about 0.46 and so 0.
    EXPECT_EQ(shown[38], "2% pop.act.") << "turn 39 is the last before the percentage reaches 1";
    for (int turn = 40; turn <= 50; ++turn)
        EXPECT_EQ(shown[static_cast<std::size_t>(turn - 1)], "1% pop.act.") << "turn " << turn;
    // ASSERT stops at the first wrong turn, where EXPECT could report thousands.
    for (std::size_t turn = 51; turn <= shown.size(); ++turn)
        ASSERT_EQ(shown[turn - 1], "0% pop.act.") << "turn " << turn;
    EXPECT_GE(game.state.active_pct_1, 0.0);
    EXPECT_EQ(panels.Memo6.lines(), Lines{"10000"});
}

// The name also becomes the test's suffix, so it may hold only letters, digits and underscores.
struct ModeRun {
    const char* name;
    std::vector<production_mode> modes;
};

void PrintTo(const ModeRun& param, std::ostream* out) { *out << param.name; }

class PlayerTwoPercentage : public YearlyTurn, public ::testing::WithParamInterface<ModeRun> {};

// Player 2's increments do not depend on the mode, so any run of modes shows the same figures.
TEST_P(PlayerTwoPercentage, isTheSameWhateverTheModes)
{
    start_like_new_game();
    const std::vector<std::string> shown = percentages_over(GetParam().modes, 60, panels.Memo2);

    // Player 2 closes in on 90 as 90 + 10 * 0.9^n: 98.1 after two turns, then 97.29 and 96.56,
    // which both show 97.
    const std::vector<std::string> first_ten(shown.begin(), shown.begin() + 10);
    EXPECT_EQ(first_ten, (std::vector<std::string>{"99% pop.act.", "98% pop.act.", "97% pop.act.", "97% pop.act.",
                                                   "96% pop.act.", "95% pop.act.", "95% pop.act.", "94% pop.act.",
                                                   "94% pop.act.", "93% pop.act."}));
    // Turn 28 holds about 90.52 and is the last to show 91; turn 29 holds about 90.47.
    EXPECT_EQ(shown[27], "91% pop.act.");
    for (std::size_t turn = 29; turn <= shown.size(); ++turn)
        EXPECT_EQ(shown[turn - 1], "90% pop.act.") << "turn " << turn;
}

INSTANTIATE_TEST_SUITE_P(ModeRuns, PlayerTwoPercentage,
                         ::testing::Values(ModeRun{"manual_only", {manual_only}},
                                           ModeRun{"manual_and_automaton", {mixed}},
                                           ModeRun{"automaton_only", {automaton_only}},
                                           ModeRun{"modesInTurn", {manual_only, automaton_only, mixed}}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(YearlyTurn, fixedPointsStayExactAndLargeOutputsShowAllTheirDigits)
{
    start_like_new_game();
    for (int c = 1; c <= quorvane::countries; ++c)
        game.state.country_estimated[1][c] = INT32_MAX;
    // The sum is 107374182350, too large for 32 bits, hence the long long factor. Automaton
    // productivity stays at 1.0, so the panel must show the sum in full.
    const std::string full_sum = std::to_string(50LL * INT32_MAX) + " bits CA";

    for (int turn = 1; turn <= 100; ++turn) {
        game.play_year(automaton_only);
        // Exact equality, because 1.0 * 0.9 + 0.1 must store 1.0 again; an error in the last bit
        // could build up over the turns. The second loop asks the same of 100 * 0.9 + 10 under
        // manual_only.
        ASSERT_EQ(game.state.productivity_1, 1.0) << "turn " << turn;
        ASSERT_EQ(panels.Memo1.lines().at(1), full_sum) << "turn " << turn;
    }
    start_like_new_game();
    for (int turn = 1; turn <= 100; ++turn) {
        game.play_year(manual_only);
        ASSERT_EQ(game.state.active_pct_1, 100.0) << "turn " << turn;
    }
}

TEST_F(YearlyTurn, negativeOutputIsWrittenWithItsSign)
{
    start_like_new_game();
    game.state.country_estimated[1][7] = -5;
    // This mode keeps productivity at 1.0, so the output is the holding itself.
    game.play_year(automaton_only);
    EXPECT_EQ(panels.Memo1.lines().at(1), "-5 bits CA");
}

TEST_F(YearlyTurn, eachTurnAppliesItsOwnModeToTheCurrentValues)
{
    start_like_new_game();
    // The order of the modes matters. Manual first takes productivity 1 to 0.93 to 0.937 and the
    // percentage 100 to 100 to 90; automaton first gives 1, 1, 0.93 and 100, 90, 91.
    game.play_year(manual_only);
    game.play_year(automaton_only);
    EXPECT_NEAR(game.state.productivity_1, 0.93 * 0.9 + 0.1, 1e-15);
    EXPECT_NEAR(game.state.active_pct_1, 90.0, 1e-13);
    EXPECT_EQ(panels.Memo1.lines().at(2), "90% pop.act.");

    start_like_new_game();
    game.play_year(automaton_only);
    game.play_year(manual_only);
    EXPECT_NEAR(game.state.productivity_1, 0.93, 1e-15);
    EXPECT_NEAR(game.state.active_pct_1, 91.0, 1e-13);
    EXPECT_EQ(panels.Memo1.lines().at(2), "91% pop.act.");
    // Two turns after the second start, not four after the first: starting again sets the year
    // back to 2000.
    EXPECT_EQ(panels.Memo6.lines(), Lines{"2002"});
}

// Values expected after the given number of turns in one mode, counted from a new game.
struct StoredParametersCase {
    production_mode mode;
    int turns;
    double productivity_1;
    double active_pct_1;
    double productivity_2;
    double active_pct_2;
};

void PrintTo(const StoredParametersCase& param, std::ostream* out)
{
    *out << param.turns << " turns of " << mode_name(param.mode);
}

class StoredParameters : public YearlyTurn, public ::testing::WithParamInterface<StoredParametersCase> {};

// The expected bits were worked out independently with exact rationals, rounding the product
// and the sum to a 64-bit significand and the result to a double; plain double arithmetic
// gives different last bits in every case with a fraction.
TEST_P(StoredParameters, areTheExtendedPrecisionResultsRoundedOnStore)
{
    start_like_new_game();
    for (int turn = 0; turn < GetParam().turns; ++turn)
        game.play_year(GetParam().mode);
    // Compared without tolerance, since the last bit is what tells the rounding rule apart from
    // plain double arithmetic.
    EXPECT_EQ(game.state.productivity_1, GetParam().productivity_1);
    EXPECT_EQ(game.state.active_pct_1, GetParam().active_pct_1);
    EXPECT_EQ(game.state.productivity_2, GetParam().productivity_2);
    EXPECT_EQ(game.state.active_pct_2, GetParam().active_pct_2);
}

// Hexadecimal literals fix each bit of the expected doubles. Player 2's figures depend on the
// number of turns alone, so both 12-turn rows share them, and under the mixed mode player 1's
// figures equal player 2's.
INSTANTIATE_TEST_SUITE_P(ModesAndTurns, StoredParameters,
                         ::testing::Values(StoredParametersCase{manual_only, 2, 0x1.bbe76c8b43958p-1, 100,
                                                                0x1.ec8b439581062p-1, 0x1.8866666666666p+6},
                                           StoredParametersCase{manual_only, 12, 0x1.fda53ef28249ap-2, 100,
                                                                0x1.b6855222a4e5fp-1, 0x1.734c14158869dp+6},
                                           StoredParametersCase{mixed, 60, 0x1.99c8b521c9989p-1, 0x1.681266c132bfap+6,
                                                                0x1.99c8b521c9989p-1, 0x1.681266c132bfap+6},
                                           StoredParametersCase{automaton_only, 12, 1.0, 0x1.c3e3235d5088cp+4,
                                                                0x1.b6855222a4e5fp-1, 0x1.734c14158869dp+6},
                                           StoredParametersCase{automaton_only, 60, 1.0, 0x1.700717f6f752dp-3,
                                                                0x1.99c8b521c9989p-1, 0x1.681266c132bfap+6}));

// Worked out as above: storing the running sum after every country gives ...667, summing in
// long double and storing once gives ...666, plain doubles give ...669.
TEST_F(YearlyTurn, worldOutputIsStoredAfterEveryCountry)
{
    start_like_new_game();
    for (int c = 1; c <= quorvane::countries; ++c)
        game.state.country_estimated[1][c] = 13;
    // Two manual turns bring productivity to 0.867, so 50 countries of 13 bits give about 563.55,
    // shown as 564.
    game.play_year(manual_only);
    game.play_year(manual_only);
    EXPECT_EQ(game.state.world_output_1, 0x1.19c6666666667p+9);
    EXPECT_EQ(panels.Memo1.lines().at(1), "564 bits CA");
}

TEST_F(YearlyTurn, changesNeitherHoldingsNorSelectionNorTheViewPanels)
{
    start_like_new_game();
    for (int c = 1; c <= quorvane::countries; ++c) {
        // Different figures for each country and player, so that a swapped or overwritten entry
        // would show.
        game.state.country_estimated[1][c] = 100 * c;
        game.state.country_estimated[2][c] = 7 * c + 1;
        game.state.country_estimated[3][c] = 0;
    }
    game.state.country_mouse = 18;
    panels.Memo5.append_line("typed by the user");
    const auto holdings = game.state.country_estimated;
    const Lines memo5 = panels.Memo5.lines();
    const Lines memo7 = panels.Memo7.lines();

    // Covers each mode, and ends by going back to the first.
    for (const production_mode mode : {manual_only, mixed, automaton_only, manual_only})
        game.play_year(mode);

    EXPECT_EQ(game.state.country_estimated, holdings);
    EXPECT_EQ(game.state.country_mouse, 18);
    EXPECT_EQ(panels.Memo5.lines(), memo5);
    EXPECT_EQ(panels.Memo7.lines(), memo7);
}

// A panel that notes the turn flag each time the game writes to it.
class FlagWatchingPanel final : public quorvane::TextPanel {
public:
    // Keeps a reference, not a copy, so each write records the flag as it is at that moment. The
    // flag must outlive the panel.
    explicit FlagWatchingPanel(const bool& flag) : flag_(flag) {}
    void clear() override { seen.push_back(flag_); }
    void append_line(std::string_view) override { seen.push_back(flag_); }
    std::vector<bool> seen;

private:
    const bool& flag_;
};

TEST_F(YearlyTurn, actionTwoIsTrueOnlyWhileTheTurnRuns)
{
    // The references stay good through start_like_new_game, which changes the state in place. The
    // two view panels remain the fixture's own.
    FlagWatchingPanel memo1(game.state.action2);
    FlagWatchingPanel memo2(game.state.action2);
    FlagWatchingPanel memo6(game.state.action2);
    game.attach_panels({&memo1, &memo2, &panels.Memo5, &memo6, &panels.Memo7});
    start_like_new_game();

    game.play_year(mixed);

    for (const FlagWatchingPanel* panel : {&memo1, &memo2, &memo6}) {
        // Without this check a panel that was never written to would pass, as its empty record
        // equals an empty expectation.
        ASSERT_FALSE(panel->seen.empty());
        EXPECT_EQ(panel->seen, std::vector<bool>(panel->seen.size(), true));
    }
    // The flag must be down again once play_year has returned.
    EXPECT_FALSE(game.state.action2);
}

} // namespace
