// SPDX-License-Identifier: MIT
// Each operation of the list runs the game operation its control stands for, with what it takes.
#include "fake_panels.h"
#include "game.h"
#include "game_error.h"
#include "operation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace quorvane;

namespace {

// Runs each listed operation twice, in two games prepared alike: once through run_operation and
// once through the game's own method. Afterwards the two must match in state, memo lines,
// breakdown file, failure message and what the export window was handed. PlayedGame gives both
// sides the same starting point, and failure_of turns a thrown GameError into text so that
// failures can be compared too. A last test ties the order of all_operations to the enum's values.
std::string sample_file()
{
    std::ifstream in(QUORVANE_SAMPLE_DATA, std::ios::binary);
    std::ostringstream bytes;
    // If the file can't be opened nothing is inserted and the result is empty, which the test
    // checks before it builds a game.
    bytes << in.rdbuf();
    return bytes.str();
}

// A tuple of references, so one == compares the listed fields without copying them. A field added
// to GameState must be added here too, or a difference in it goes unnoticed.
auto all_fields(const GameState& s)
{
    return std::tie(s.country_mouse, s.action1, s.action2, s.action3, s.action4, s.country_estimated, s.invest,
                    s.countries_datas, s.country_names, s.sector_weights, s.world_bits, s.country_capacity,
                    s.capacity_total, s.productivity_1, s.active_pct_1, s.productivity_2, s.active_pct_2,
                    s.world_output_1, s.world_output_2, s.year, s.sector_breakdown);
}

// Keeps what each export handed over.
class RecordingWindow final : public ModalWindow {
public:
    void show_modal(const BreakdownExport& exported) override { handed.push_back(exported); }
    std::vector<BreakdownExport> handed;
};

// A game as a player leaves it after a new game, a year and a choice of country.
struct PlayedGame {
    // Both games of a test get a callable that returns the same number, so nothing derived from it
    // can make them differ.
    explicit PlayedGame(const std::string& country_file) : game([] { return 20130601u; })
    {
        files.country_data = country_file;
        game.attach_panels(panels.panels());
        game.attach_files(files);
        game.start_new_game();
        game.play_year(production_mode::manual_and_automaton);
        // The export checks below expect this country, 18, and its name.
        game.select_country(18);
    }
    // The game is declared last and so destroyed first, while the panels and files attached to it
    // still exist.
    FakePanels panels;
    MemoryFiles files;
    RecordingWindow window;
    Game game;
};

struct OperationCase {
    const char* name;
    Operation operation;
    OperationInputs inputs;
    // The same through the game's own call.
    std::function<void(Game&, ModalWindow&)> direct;
};

// GoogleTest calls this to show a failing case by its name.
void PrintTo(const OperationCase& c, std::ostream* out) { *out << c.name; }

// The failure's message, or empty.
std::string failure_of(const std::function<void()>& run)
{
    // Exceptions other than GameError pass through and fail the test, so they are not mistaken for
    // an expected refusal.
    try {
        run();
    } catch (const GameError& e) {
        return e.what();
    }
    return {};
}

class RunOperation : public ::testing::TestWithParam<OperationCase> {};

TEST_P(RunOperation, doesWhatTheGamesOwnCallDoes)
{
    const OperationCase& c = GetParam();
    const std::string country_file = sample_file();
    // Stops here because two games without country data could agree with each other and prove
    // nothing.
    ASSERT_FALSE(country_file.empty());
    PlayedGame through(country_file);
    PlayedGame direct(country_file);

    const std::string failure = failure_of([&] { run_operation(through.game, c.operation, through.window, c.inputs); });
    // Success is the empty string on both sides, so this also catches an operation that fails by
    // one route and succeeds by the other.
    EXPECT_EQ(failure, failure_of([&] { c.direct(direct.game, direct.window); }));

    // EXPECT_TRUE keeps GoogleTest from printing both whole states; a failure says that some field
    // differs, not which one.
    EXPECT_TRUE(all_fields(through.game.state) == all_fields(direct.game.state));
    EXPECT_EQ(through.panels.Memo1.lines(), direct.panels.Memo1.lines());
    EXPECT_EQ(through.panels.Memo2.lines(), direct.panels.Memo2.lines());
    EXPECT_EQ(through.panels.Memo5.lines(), direct.panels.Memo5.lines());
    EXPECT_EQ(through.panels.Memo6.lines(), direct.panels.Memo6.lines());
    EXPECT_EQ(through.panels.Memo7.lines(), direct.panels.Memo7.lines());
    EXPECT_EQ(through.files.breakdown, direct.files.breakdown);
    // Both size checks are fatal, since front() below needs an element. An export must open the
    // window exactly once, any other operation not at all.
    ASSERT_EQ(through.window.handed.size(), direct.window.handed.size());
    ASSERT_EQ(through.window.handed.size(), is_export(c.operation) ? 1u : 0u);
    if (is_export(c.operation)) {
        const BreakdownExport& mine = through.window.handed.front();
        const BreakdownExport& theirs = direct.window.handed.front();
        EXPECT_EQ(mine.variant, theirs.variant);
        EXPECT_EQ(mine.country, 18);
        EXPECT_EQ(mine.country_name, "Bresil");
        EXPECT_TRUE(mine.figures == theirs.figures);
        // The window must be handed the figures that the state holds after the export, not an
        // earlier set.
        EXPECT_TRUE(mine.figures == through.game.state.sector_breakdown);
    }
}

// The inputs left as {} test the defaults: newGame must equal start_new_game() without arguments,
// while newGameOfOneCycle passes an allocation. Country 51 lies past the last one, so both routes
// must treat an unknown country alike. The final lambda names each test after its case, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryOperation, RunOperation,
    ::testing::Values(
        OperationCase{"newGame", Operation::new_game, {}, [](Game& g, ModalWindow&) { g.start_new_game(); }},
        OperationCase{"newGameOfOneCycle",
                      Operation::new_game,
                      {.allocation = {1}},
                      [](Game& g, ModalWindow&) { g.start_new_game({1}); }},
        OperationCase{"manualOnly",
                      Operation::manual_only,
                      {},
                      [](Game& g, ModalWindow&) { g.play_year(production_mode::manual_only); }},
        OperationCase{"manualAndAutomaton",
                      Operation::manual_and_automaton,
                      {},
                      [](Game& g, ModalWindow&) { g.play_year(production_mode::manual_and_automaton); }},
        OperationCase{"automatonOnly",
                      Operation::automaton_only,
                      {},
                      [](Game& g, ModalWindow&) { g.play_year(production_mode::automaton_only); }},
        OperationCase{"selectCountry",
                      Operation::select_country,
                      {.country = 7},
                      [](Game& g, ModalWindow&) { g.select_country(7); }},
        OperationCase{"selectNoCountry",
                      Operation::select_country,
                      {.country = 51},
                      [](Game& g, ModalWindow&) { g.select_country(51); }},
        OperationCase{
            "holdingsOfPlayer1", Operation::holdings_1, {}, [](Game& g, ModalWindow&) { g.show_player_holdings(1); }},
        OperationCase{
            "holdingsOfPlayer2", Operation::holdings_2, {}, [](Game& g, ModalWindow&) { g.show_player_holdings(2); }},
        OperationCase{"countryView", Operation::country_view, {}, [](Game& g, ModalWindow&) { g.show_country_view(); }},
        OperationCase{"credits", Operation::credits, {}, [](Game& g, ModalWindow&) { g.show_credits(); }},
        OperationCase{
            "weightedExport",
            Operation::weighted_export,
            {},
            [](Game& g, ModalWindow& w) { g.export_sector_breakdown(breakdown_variant::weighted_breakdown, w); }},
        OperationCase{
            "ratioExport",
            Operation::ratio_export,
            {},
            [](Game& g, ModalWindow& w) { g.export_sector_breakdown(breakdown_variant::ratio_breakdown, w); }}),
    [](const ::testing::TestParamInfo<OperationCase>& test_info) { return std::string(test_info.param.name); });

// The list holds every operation once, in the order the fuzzers' inputs number them.
TEST(OperationList, namesEachOperationOnceInItsOrder)
{
    // With value k at index k, no operation can appear twice or out of order.
    for (std::size_t k = 0; k < all_operations.size(); ++k)
        EXPECT_EQ(static_cast<std::size_t>(all_operations[k]), k);
}

} // namespace
