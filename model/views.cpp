// SPDX-License-Identifier: MIT
// The views: a player's holding in a country and a country's turnover.
#include "extended_math.h"
#include "game.h"
#include "messages.h"

#include <string>

namespace quorvane {

namespace {

// The turnover is the capacity's share of world_bits: multiplied first, divided second.
std::int64_t theoretical_turnover(const GameState& state, int country)
{
    // Widening world_bits to Extended first makes the multiplication run in Extended rather than
    // in the type of the stored fields. With 1000 world bits, a capacity of 3 and a total of 8,
    // the product is 3000 and the turnover 375.
    const Extended product = static_cast<Extended>(state.world_bits) * state.country_capacity[country];
    // The quotient is rounded twice, first to a double and then to an integer; dropping the first
    // step could change a result that lies very near a half.
    const double quotient = store_double(checked_divide(product, state.capacity_total));
    return round_to_int64(quotient);
}

} // namespace

void Game::show_player_holdings(int player)
{
    memo7().clear();
    memo7().append_line("Economie pour ce joueur dans ce pays :");
    // The check must come before the lookup below, which uses country_mouse as an index. The
    // player index is used unchecked, so callers must pass a valid one.
    if (!is_country_index(state.country_mouse)) {
        memo7().append_line(messages::no_country_chosen_line);
        return;
    }
    const std::int32_t holding = state.country_estimated[player][state.country_mouse];
    memo7().append_line(integer_text(holding) + " Bits");
}

void Game::show_country_view()
{
    memo5().clear();
    memo5().append_line("Pays pris en compte :");
    if (!is_country_index(state.country_mouse)) {
        memo5().append_line(messages::no_country_chosen_line);
        return;
    }
    memo5().append_line(state.country_names[state.country_mouse]);
    // Computed only once the country is known to be valid, since it indexes country_capacity.
    const std::int64_t turnover = theoretical_turnover(state, state.country_mouse);
    memo5().append_line("CA théorique optimisé (Bits) :" + integer_text(turnover));
    memo5().append_line("en monnaie pays % US $");
}

void Game::show_credits()
{
    memo1().clear();
    memo2().clear();
    memo5().clear();
    memo6().clear();
    memo7().clear();
    memo7().append_line(" ");
    memo2().append_line("     ");
    memo6().append_line("2013");
    memo1().append_line("Auteur");
    memo1().append_line("Brenlo");
    memo2().append_line("     ");
    memo5().append_line(" ");
}

} // namespace quorvane
