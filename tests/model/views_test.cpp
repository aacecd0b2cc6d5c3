// SPDX-License-Identifier: MIT
// Tests of the views "Vue 1", "Vue 2" and "Je regarde un pays".
#include "fake_panels.h"
#include "game.h"
#include "game_error.h"
#include "new_game_like_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using quorvane::Game;
using quorvane::GameError;
using quorvane::GameState;

namespace {

// Checks the exact lines that the holdings view, the country view and the credits write to five
// text panels, and that the state fields compared stay as they were. Tests share a fixture owning
// a game and its fake panels; most first load a new-game state, then pick a country and set the
// figures that matter. The parameterised tables cover rounding, overflow, division by zero and
// country numbers outside the tables. Later tests pin the order of panel writes and which panels
// each operation leaves alone.
const std::string holdings_label = "Economie pour ce joueur dans ce pays :";
const std::string country_label = "Pays pris en compte :";
// The figure follows the colon directly, so expected lines are built by plain concatenation.
const std::string turnover_label = "CA théorique optimisé (Bits) :";
// Complete as it stands: the percent sign is literal text and no figure is put in its place.
const std::string currency_line = "en monnaie pays % US $";

// Bundles references to the state's fields so that one == compares them all in order. Nothing is
// copied, so the state passed in must outlive the result. A field missing from the list would
// change without any test noticing.
auto all_fields(const GameState& s)
{
    return std::tie(s.country_mouse, s.action1, s.action2, s.action3, s.action4, s.country_estimated, s.invest,
                    s.countries_datas, s.country_names, s.sector_weights, s.world_bits, s.country_capacity,
                    s.capacity_total, s.productivity_1, s.active_pct_1, s.productivity_2, s.active_pct_2,
                    s.world_output_1, s.world_output_2, s.year, s.sector_breakdown);
}

class Views : public ::testing::Test {
protected:
    // The constructor body runs after both members are built, so the panels exist by the time they
    // are attached although they are declared after the game.
    Views() { game.attach_panels(panels.panels()); }

    // A started game on the given country, whose capacities the test then sets.
    void start_on_country(int country)
    {
        // The set-up comes first so that the country chosen by the test is the one that remains
        // selected.
        set_up_as_new_game(game.state);
        game.state.country_mouse = country;
    }

    // The message of the failure the country view raises, or "" when it does not fail.
    std::string country_view_failure()
    {
        // Only GameError is turned into text; any other exception escapes and fails the test. A
        // GameError with an empty message would look the same as success.
        try {
            game.show_country_view();
        } catch (const GameError& failure) {
            return failure.what();
        }
        return "";
    }

    Game game;
    FakePanels panels;
};

// The player number is both the argument of the view and the row of country_estimated that it must
// read.
struct HoldingCase {
    int player;
    std::int32_t holding;
    std::string line;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe a failing
// case instead of dumping the bytes of the struct.
void PrintTo(const HoldingCase& param, std::ostream* out)
{
    *out << "player " << param.player << " holding " << param.holding;
}

class PlayerHoldings : public Views, public ::testing::WithParamInterface<HoldingCase> {};

TEST_P(PlayerHoldings, showTheSelectedCountryOfThePlayersRow)
{
    start_on_country(18);
    // Gives each cell its own value, 1000 * row + country, so that reading the wrong row or column
    // shows up. Player 2's cell for country 18 starts as 2018, for example, before the case's
    // holding replaces it.
    for (int row = 1; row <= 4; ++row)
        for (int c = 1; c <= quorvane::countries; ++c)
            game.state.country_estimated[row][c] = 1000 * row + c;
    game.state.country_estimated[GetParam().player][18] = GetParam().holding;

    game.show_player_holdings(GetParam().player);

    EXPECT_EQ(panels.Memo7.lines(), (Lines{holdings_label, GetParam().line}));
}

// Zero and negative holdings are printed like any others, and the two extremes show that the whole
// 32-bit range is written without wrapping or losing the sign.
INSTANTIATE_TEST_SUITE_P(Holdings, PlayerHoldings,
                         ::testing::Values(HoldingCase{1, 120, "120 Bits"}, HoldingCase{2, 300, "300 Bits"},
                                           HoldingCase{1, 0, "0 Bits"}, HoldingCase{2, -45, "-45 Bits"},
                                           HoldingCase{1, INT32_MAX, "2147483647 Bits"},
                                           HoldingCase{2, INT32_MIN, "-2147483648 Bits"}));

// Runs on a state that was never set up. The second call must replace the first call's two lines,
// not add to them.
TEST_F(Views, holdingsBeforeAnyNewGameAreZero)
{
    game.state.country_mouse = 18;
    game.show_player_holdings(1);
    EXPECT_EQ(panels.Memo7.lines(), (Lines{holdings_label, "0 Bits"}));
    game.show_player_holdings(2);
    EXPECT_EQ(panels.Memo7.lines(), (Lines{holdings_label, "0 Bits"}));
}

// The expected turnover is text rather than a number, so the exact form counts: a result that
// rounds to negative zero must read "0" and not "-0".
struct TurnoverCase {
    const char* name;
    double capacity;
    double capacity_total;
    std::string turnover;
};

void PrintTo(const TurnoverCase& param, std::ostream* out) { *out << param.name; }

class CountryTurnover : public Views, public ::testing::WithParamInterface<TurnoverCase> {};

// The turnover is world bits times capacity divided by total capacity. With the 38000 world bits
// of a new game, capacity 1 out of 4 gives 38000 * 1 / 4 = 9500.
TEST_P(CountryTurnover, isTheCapacitysShareOfWorldBitsRoundedTiesToEven)
{
    start_on_country(18);
    game.state.country_capacity[18] = GetParam().capacity;
    game.state.country_capacity[1] = 12345; // another country's capacity must not be read
    game.state.capacity_total = GetParam().capacity_total;
    // Taken after the inputs are set and before the view runs, so any difference found below comes
    // from the view.
    const GameState copy = game.state;

    game.show_country_view();

    EXPECT_EQ(panels.Memo5.lines(),
              (Lines{country_label, "Bresil", turnover_label + GetParam().turnover, currency_line}));
    EXPECT_TRUE(all_fields(game.state) == all_fields(copy)) << "the view changed the game state";
}

// With a total of 76000 each unit of capacity is worth half a bit, which gives exact ties: 1
// yields 0.5 and goes to 0, 3 yields 1.5 and goes to 2, 5 yields 2.5 and also goes to 2, 7 yields
// 3.5 and goes to 4. Rounding halves upwards would break the first and third. The last argument
// names each case, and GoogleTest needs those names to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Turnovers, CountryTurnover,
                         ::testing::Values(TurnoverCase{"quarter", 1, 4, "9500"},
                                           TurnoverCase{"halfGoesToZero", 1, 76000, "0"},
                                           TurnoverCase{"oneAndAHalfGoesToTwo", 3, 76000, "2"},
                                           TurnoverCase{"twoAndAHalfGoesToTwo", 5, 76000, "2"},
                                           TurnoverCase{"threeAndAHalfGoesToFour", 7, 76000, "4"},
                                           TurnoverCase{"negativeCapacity", -1, 4, "-9500"},
                                           TurnoverCase{"negativeHalfGoesToZero", -1, 76000, "0"},
                                           TurnoverCase{"wholeWorld", 2.5e9, 2.5e9, "38000"},
                                           // the product is beyond a double's range but not beyond extended precision
                                           TurnoverCase{"productBeyondDouble", 1e305, 1e305, "38000"}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(Views, countryViewAfterANewGameShowsTheAllocationsLastCountry)
{
    // Capacity 2 out of 8 is again a quarter of 38000, hence 9500.
    start_on_country(37);
    game.state.country_capacity[37] = 2;
    game.state.capacity_total = 8;
    game.show_country_view();
    EXPECT_EQ(panels.Memo5.lines(), (Lines{country_label, "Pologne", turnover_label + "9500", currency_line}));
}

// The message is compared in full, so each case also fixes which kind of arithmetic fault is
// reported.
struct FailureCase {
    const char* name;
    std::int32_t world_bits;
    double capacity;
    double capacity_total;
    std::string message;
};

void PrintTo(const FailureCase& param, std::ostream* out) { *out << param.name; }

class CountryViewFailure : public Views, public ::testing::WithParamInterface<FailureCase> {};

// The label and country name are written before the turnover is computed, so they stay in Memo5
// when the computation fails, while the turnover and currency lines never appear.
TEST_P(CountryViewFailure, stopsAfterTheNameWithNothingElseChanged)
{
    start_on_country(50);
    game.state.world_bits = GetParam().world_bits;
    game.state.country_capacity[50] = GetParam().capacity;
    game.state.capacity_total = GetParam().capacity_total;
    // Gives Memo7 content of its own, so that clearing or rewriting it would be seen.
    panels.Memo7.append_line("untouched");
    const GameState copy = game.state;
    const Lines memo7 = panels.Memo7.lines();

    EXPECT_EQ(country_view_failure(), GetParam().message);

    EXPECT_EQ(panels.Memo5.lines(), (Lines{country_label, "Laos"}));
    EXPECT_TRUE(all_fields(game.state) == all_fields(copy)) << "the failure changed the game state";
    // These panels still hold their own name, the line they start with, which shows that the view
    // never wrote to them.
    EXPECT_EQ(panels.Memo1.lines(), Lines{"Memo1"});
    EXPECT_EQ(panels.Memo2.lines(), Lines{"Memo2"});
    EXPECT_EQ(panels.Memo6.lines(), Lines{"Memo6"});
    EXPECT_EQ(panels.Memo7.lines(), memo7);
}

// Zero over zero is an invalid operation, whether the zero product comes from the capacity or from
// the world bits; a non-zero product over zero is a division by zero. 38000 * 1e300 / 1e-300 is
// about 3.8e604, beyond a double, and reports overflow. 38000 * 1e15 = 3.8e19 fits a double but
// not a signed 64-bit integer, whose limit is about 9.2e18, so the conversion is reported as
// invalid.
INSTANTIATE_TEST_SUITE_P(
    Faults, CountryViewFailure,
    ::testing::Values(FailureCase{"zeroByZero", 38000, 0, 0, "Opération en virgule flottante incorrecte"},
                      FailureCase{"zeroWorldByZero", 0, 5, 0, "Opération en virgule flottante incorrecte"},
                      FailureCase{"nonZeroByZero", 38000, 5, 0, "Division par zéro en virgule flottante"},
                      FailureCase{"negativeByZero", 38000, -5, 0, "Division par zéro en virgule flottante"},
                      FailureCase{"beyondDouble", 38000, 1e300, 1e-300, "Débordement en virgule flottante"},
                      FailureCase{"beyondDoubleNegative", 38000, -1e300, 1e-300, "Débordement en virgule flottante"},
                      FailureCase{"beyondInt64", 38000, 1e15, 1, "Opération en virgule flottante incorrecte"},
                      FailureCase{"beyondInt64Negative", 38000, -1e15, 1, "Opération en virgule flottante incorrecte"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// The untouched state gives 0 * 0 / 0. The second attempt must fail just as the first did and
// leave the same two lines, so a failure may not alter how the next call behaves.
TEST_F(Views, countryViewBeforeAnyNewGameFailsEachTimeWithAnEmptyName)
{
    game.state.country_mouse = 18;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(country_view_failure(), "Opération en virgule flottante incorrecte") << "attempt " << attempt;
        EXPECT_EQ(panels.Memo5.lines(), (Lines{country_label, ""})) << "attempt " << attempt;
    }
    // later operations compute normally
    start_on_country(18);
    game.state.country_capacity[18] = 1;
    game.state.capacity_total = 4;
    game.show_country_view();
    // Index 2 is the turnover line, after the label and the name; at() throws if the view stopped
    // early.
    EXPECT_EQ(panels.Memo5.lines().at(2), turnover_label + "9500");
}

class NoCountrySelected : public Views, public ::testing::WithParamInterface<int> {};

// Without a country there is nothing to read: the label is followed by a hint and nothing fails,
// not even on the all-zero state where the turnover would be 0 / 0.
TEST_P(NoCountrySelected, viewsShowTheLabelAndAHint)
{
    game.state.country_mouse = GetParam();
    const std::string hint = "Choisissez un pays dans un menu de continent.";

    // Both players get the same hint, since the country is checked before a holding is shown.
    game.show_player_holdings(1);
    EXPECT_EQ(panels.Memo7.lines(), (Lines{holdings_label, hint}));
    game.show_player_holdings(2);
    EXPECT_EQ(panels.Memo7.lines(), (Lines{holdings_label, hint}));
    EXPECT_EQ(country_view_failure(), "");
    EXPECT_EQ(panels.Memo5.lines(), (Lines{country_label, hint}));

    // Repeats the check with filled tables, so the hint must depend on the country number and not
    // on the tables being empty.
    set_up_as_new_game(game.state);
    game.state.country_mouse = GetParam();
    EXPECT_EQ(country_view_failure(), "");
    EXPECT_EQ(panels.Memo5.lines(), (Lines{country_label, hint}));
}

// 0 and 51 lie just outside the numbers 1 to 50; the negative values must be rejected before they
// are used as an index.
INSTANTIATE_TEST_SUITE_P(OutsideTheTables, NoCountrySelected, ::testing::Values(0, 51, -1, INT32_MIN));

// A panel that writes what the game does to it into a journal shared by all five.
class JournalPanel final : public quorvane::TextPanel {
public:
    // Keeps a reference to the journal, which must therefore outlive the panel.
    JournalPanel(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    void clear() override { journal_.push_back(name_ + " clear"); }
    // The quotes make lines of blanks visible and let their exact length be compared.
    void append_line(std::string_view line) override { journal_.push_back(name_ + " \"" + std::string(line) + "\""); }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

TEST_F(Views, creditsWriteTheirStepsInOrder)
{
    std::vector<std::string> journal;
    JournalPanel memo1("Memo1", journal);
    JournalPanel memo2("Memo2", journal);
    JournalPanel memo5("Memo5", journal);
    JournalPanel memo6("Memo6", journal);
    JournalPanel memo7("Memo7", journal);
    // From here the game writes to these journal panels instead of the fixture's fake ones.
    game.attach_panels({&memo1, &memo2, &memo5, &memo6, &memo7});

    game.show_credits();

    // All five clears come before the first line of text. The order across panels matters here:
    // Memo2 gets its two blank lines at different moments, which the final panel contents alone
    // could not show.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Memo1 clear", "Memo2 clear", "Memo5 clear", "Memo6 clear", "Memo7 clear",
                                        "Memo7 \" \"", "Memo2 \"     \"", "Memo6 \"2013\"", "Memo1 \"Auteur\"",
                                        "Memo1 \"Brenlo\"", "Memo2 \"     \"", "Memo5 \" \""}));
}

// Runs the operations one after another on the same panels, so each step also checks what the
// earlier ones left behind.
TEST_F(Views, creditsFillAllFivePanelsAndLaterOperationsRewriteOnlyTheirOwn)
{
    start_on_country(18);
    game.state.country_estimated[1][18] = 120;
    game.state.country_capacity[18] = 1;
    game.state.capacity_total = 4;
    const GameState copy = game.state;

    game.show_credits();

    EXPECT_EQ(panels.Memo1.lines(), (Lines{"Auteur", "Brenlo"}));
    EXPECT_EQ(panels.Memo2.lines(), (Lines{"     ", "     "}));
    EXPECT_EQ(panels.Memo5.lines(), Lines{" "});
    EXPECT_EQ(panels.Memo6.lines(), Lines{"2013"});
    EXPECT_EQ(panels.Memo7.lines(), Lines{" "});
    EXPECT_TRUE(all_fields(game.state) == all_fields(copy)) << "the credits changed the game state";

    // Replaces the credits in Memo7 only; Memo5 keeps its blank line until the country view runs.
    game.show_player_holdings(1);
    EXPECT_EQ(panels.Memo7.lines(), (Lines{holdings_label, "120 Bits"}));
    EXPECT_EQ(panels.Memo5.lines(), Lines{" "});

    game.show_country_view();
    EXPECT_EQ(panels.Memo5.lines(), (Lines{country_label, "Bresil", turnover_label + "9500", currency_line}));
    EXPECT_EQ(panels.Memo1.lines(), (Lines{"Auteur", "Brenlo"}));
    EXPECT_EQ(panels.Memo2.lines(), (Lines{"     ", "     "}));
    EXPECT_EQ(panels.Memo6.lines(), Lines{"2013"});

    // Playing a year replaces the credits' "2013" in Memo6 with the game's own year, while the
    // holdings shown earlier stay in Memo7.
    game.play_year(quorvane::production_mode::manual_only);
    EXPECT_EQ(panels.Memo6.lines(), Lines{"2001"});
    EXPECT_EQ(panels.Memo7.lines(), (Lines{holdings_label, "120 Bits"}));
}

} // namespace
