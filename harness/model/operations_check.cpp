// SPDX-License-Identifier: MIT
// A seed, a cycle bound, a sequence of operations and arbitrary bytes as "countries.txt":
// every operation must run to its end or fail with one of the messages it can give, and the
// game's state must stay sound after each.
#include "count_only_window.h"
#include "extended_math.h"
#include "fake_panels.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "game.h"
#include "game_error.h"
#include "messages.h"
#include "operation.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

using namespace quorvane;

namespace {

// Ten lines of decimal integers, each ending in CR LF.
bool is_breakdown_file(std::string_view bytes)
{
    int lines = 0;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find("\r\n");
        if (end == std::string_view::npos)
            return false;
        std::string_view number = bytes.substr(0, end);
        if (!number.empty() && number.front() == '-')
            number.remove_prefix(1);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos ||
            (number.size() > 1 && number.front() == '0'))
            return false;
        bytes.remove_prefix(end + 2);
        ++lines;
    }
    return lines == sectors;
}

// Checks of panel text that build no vector and no joined string: the fuzzer runs them after
// every operation, and each allocation costs more under AddressSanitizer than the check.
bool shows_only(const LinePanel& panel, std::string_view line)
{
    return panel.lines().size() == 1 && panel.lines()[0] == line;
}

bool joins(std::string_view line, std::string_view head, std::string_view tail)
{
    return line.size() == head.size() + tail.size() && line.starts_with(head) && line.ends_with(tail);
}

// One set of panels serves every input: building five line vectors afresh, and growing them
// again, cost a small input more under AddressSanitizer than its operations did.
FakePanels& shared_panels()
{
    static FakePanels panels;
    return panels;
}

// The panels as the window shows them before any operation. Also run when an input ends, so
// that an input frees what it allocated: libFuzzer runs an input again, looking for a leak,
// when it allocated more than it freed.
void reset(FakePanels& panels)
{
    for (const auto& [panel, name] :
         {std::pair{&panels.Memo1, "Memo1"}, std::pair{&panels.Memo2, "Memo2"}, std::pair{&panels.Memo5, "Memo5"},
          std::pair{&panels.Memo6, "Memo6"}, std::pair{&panels.Memo7, "Memo7"}}) {
        panel->clear();
        panel->append_line(name);
    }
}

struct Fixture {
    FakePanels& panels = shared_panels();
    CountOnlyWindow repartitions;
    MemoryFiles files;
    Game game;

    explicit Fixture(std::uint32_t seed) : game([seed] { return seed; })
    {
        reset(panels);
        game.attach_panels(panels.panels());
        game.attach_files(files);
    }
    ~Fixture() { reset(panels); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

// The messages each operation can fail with; none: it cannot fail.
std::span<const std::string_view> failures_of(Operation op)
{
    static constexpr std::string_view country_view[] = {messages::fp_invalid_operation, messages::fp_zero_divide,
                                                        messages::fp_overflow};
    static constexpr std::string_view breakdown_export[] = {messages::export_needs_country, messages::fp_overflow,
                                                            messages::fp_invalid_operation};
    switch (op) {
    case Operation::new_game:
        return fuzz::new_game_failures;
    case Operation::country_view:
        return country_view;
    case Operation::weighted_export:
    case Operation::ratio_export:
        return breakdown_export;
    case Operation::manual_only:
    case Operation::manual_and_automaton:
    case Operation::automaton_only:
    case Operation::select_country:
    case Operation::holdings_1:
    case Operation::holdings_2:
    case Operation::credits:
        return {};
    }
    return {};
}

// The operation byte k names, and what it takes: a menu item passes its country's index,
// which the next byte picks.
Operation next_operation(std::string_view operations, std::size_t& k, OperationInputs& inputs)
{
    const Operation op = all_operations[static_cast<std::uint8_t>(operations[k]) % all_operations.size()];
    if (op == Operation::select_country)
        inputs.country = 1 + static_cast<std::uint8_t>(k + 1 < operations.size() ? operations[++k] : 0) % countries;
    return op;
}

// Only what the checks compare: a whole state is too dear to copy per operation.
struct Before {
    decltype(GameState::country_estimated) holdings;
    decltype(GameState::sector_breakdown) breakdown;
    std::int32_t year;
    std::int32_t mouse;
    int shown;
};

Before before(const Fixture& f)
{
    const GameState& s = f.game.state;
    return {s.country_estimated, s.sector_breakdown, s.year, s.country_mouse, f.repartitions.shown};
}

// Runs the operation; the message it failed with, as failures_of(op) holds it, or empty.
std::string_view run_checked(Fixture& f, Operation op, const OperationInputs& inputs)
{
    try {
        run_operation(f.game, op, f.repartitions, inputs);
    } catch (const GameError& e) {
        const std::string_view failure = fuzz::known_message(e.what(), failures_of(op));
        if (failure.empty())
            fuzz::broken("unexpected failure", e.what());
        return failure;
    }
    return {};
}

// The state every operation leaves, whatever it was; only a new game changes holdings.
void check_state(const Fixture& f, Operation op, const Before& was, std::string_view failure, bool menu_or_game)
{
    const GameState& s = f.game.state;
    if (op == Operation::new_game)
        fuzz::check_holdings(s);
    else if (s.country_estimated != was.holdings)
        fuzz::broken("holdings changed outside a new game");
    if (s.country_mouse < 0 || s.country_mouse > countries || (menu_or_game && s.country_mouse == 0))
        fuzz::broken("country_mouse outside its range");
    if (s.action2)
        fuzz::broken("action2 left true");
    if (!(s.productivity_1 >= 0 && s.productivity_1 <= 1 && s.productivity_2 >= 0 && s.productivity_2 <= 1))
        fuzz::broken("productivity outside 0..1");
    if (!(s.active_pct_1 >= 0 && s.active_pct_1 <= 100 && s.active_pct_2 >= 0 && s.active_pct_2 <= 100))
        fuzz::broken("active population outside 0..100");
    if (!is_export(op) && s.sector_breakdown != was.breakdown)
        fuzz::broken("sector figures changed outside an export");
    if (f.repartitions.shown != was.shown + (is_export(op) && failure.empty() ? 1 : 0))
        fuzz::broken("Repartitions shown wrongly");
}

// What each operation shows.
void check_shown(const Fixture& f, Operation op, const Before& was, std::string_view failure)
{
    const GameState& s = f.game.state;
    switch (op) {
    case Operation::new_game:
        if (s.year != starting_year || !shows_only(f.panels.Memo6, "2000"))
            fuzz::broken("new game year");
        if (failure.empty() && !is_country_index(s.country_mouse))
            fuzz::broken("new game left no country");
        break;
    case Operation::manual_only:
    case Operation::manual_and_automaton:
    case Operation::automaton_only:
        if (s.year != was.year + 1 || !shows_only(f.panels.Memo6, integer_text(s.year)) ||
            f.panels.Memo1.lines().size() != 3 || f.panels.Memo2.lines().size() != 3 ||
            !joins(f.panels.Memo1.lines()[1], integer_text(round_to_int64(s.world_output_1)), " bits CA"))
            fuzz::broken("yearly turn panels");
        break;
    case Operation::holdings_1:
    case Operation::holdings_2:
        if (f.panels.Memo7.lines().size() != 2)
            fuzz::broken("holdings view lines");
        break;
    case Operation::country_view:
        if (f.panels.Memo5.lines().size() != (failure.empty() && is_country_index(was.mouse) ? 4u : 2u) ||
            f.panels.Memo5.lines()[0] != "Pays pris en compte :")
            fuzz::broken("country view lines");
        break;
    case Operation::weighted_export:
    case Operation::ratio_export:
        if (failure.empty() && !is_breakdown_file(f.files.breakdown))
            fuzz::broken("breakdown file", f.files.breakdown);
        break;
    case Operation::select_country:
    case Operation::credits:
        break;
    }
}

} // namespace

void fuzz::check_operations_input(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::uint32_t seed = input.word();
    OperationInputs inputs;
    inputs.allocation.cycle_bound = fuzz::cycle_bound(input.byte());
    // Up to 16 operations: enough to reach every state and go on from it, few enough that an
    // input stays cheap.
    const std::string_view operations = input.take(input.byte() % 17);
    Fixture f(seed);
    f.files.country_data = input.rest();
    bool menu_or_game = false; // country_mouse may be 0 only before both

    for (std::size_t k = 0; k < operations.size(); ++k) {
        const Operation op = next_operation(operations, k, inputs);
        menu_or_game = menu_or_game || op == Operation::new_game || op == Operation::select_country;
        const Before was = before(f);
        f.files.breakdown.clear();
        const std::string_view failure = run_checked(f, op, inputs);
        check_state(f, op, was, failure, menu_or_game);
        check_shown(f, op, was, failure);
    }
}
