// SPDX-License-Identifier: MIT
// The yearly turn of each production mode: the world's parameters move on one year.
#include "extended_math.h"
#include "game.h"

#include <string>

namespace quorvane {

namespace {

// Every parameter decays by the same factor each year before its increment is added.
const Extended decay = 0.9_ext;

struct Increments {
    Extended productivity_1;
    Extended active_pct_1;
    Extended productivity_2;
    Extended active_pct_2;
};

// Only player 1's increments depend on the mode; player 2's are 0.08 and 9 in every mode.
Increments increments_for(production_mode mode)
{
    switch (mode) {
    case production_mode::manual_only:
        return {0.03_ext, 10.0_ext, 0.08_ext, 9.0_ext};
    case production_mode::manual_and_automaton:
        return {0.08_ext, 9.0_ext, 0.08_ext, 9.0_ext};
    case production_mode::automaton_only:
        break;
    }
    return {0.1_ext, 0.0_ext, 0.08_ext, 9.0_ext};
}

double decayed(double old_value, const Extended& increment)
{
    const Extended product = static_cast<Extended>(old_value) * decay;
    return store_double(product + increment);
}

// The running sum is stored as a double after every country, as the turn keeps it.
void sum_world_output(double& output, const OneBased<std::int32_t, countries>& holdings, double productivity)
{
    output = 0;
    for (int c = 1; c <= countries; ++c) {
        const Extended product = static_cast<Extended>(holdings[c]) * productivity;
        output = store_double(product + output);
    }
}

void show_world_panel(TextPanel& panel, double output, double active_pct)
{
    panel.clear();
    panel.append_line(" MONDE : ");
    panel.append_line(integer_text(round_to_int64(output)) + " bits CA");
    panel.append_line(integer_text(round_to_int64(active_pct)) + "% pop.act.");
}

// action2 is true exactly while a turn runs, even if the turn stops early.
class TurnRunning {
public:
    explicit TurnRunning(bool& flag) : flag_(flag) { flag_ = true; }
    ~TurnRunning() { flag_ = false; }
    TurnRunning(const TurnRunning&) = delete;
    TurnRunning& operator=(const TurnRunning&) = delete;

private:
    bool& flag_;
};

} // namespace

void Game::play_year(production_mode mode)
{
    const Increments step = increments_for(mode);
    state.productivity_1 = decayed(state.productivity_1, step.productivity_1);
    state.active_pct_1 = decayed(state.active_pct_1, step.active_pct_1);
    state.productivity_2 = decayed(state.productivity_2, step.productivity_2);
    state.active_pct_2 = decayed(state.active_pct_2, step.active_pct_2);

    const TurnRunning running(state.action2);

    sum_world_output(state.world_output_1, state.country_estimated[1], state.productivity_1);
    show_world_panel(memo1(), state.world_output_1, state.active_pct_1);

    sum_world_output(state.world_output_2, state.country_estimated[2], state.productivity_2);
    show_world_panel(memo2(), state.world_output_2, state.active_pct_2);

    ++state.year;
    memo6().clear();
    memo6().append_line(integer_text(state.year));
}

} // namespace quorvane
