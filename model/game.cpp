// SPDX-License-Identifier: MIT
// The game object: its state, its panels and the operations of the buttons.
#include "game.h"

#include <utility>

namespace quorvane {

namespace {
// Output of a game whose panels are not attached yet goes nowhere.
class DiscardPanel final : public TextPanel {
public:
    void clear() override {}
    void append_line(std::string_view) override {}
};
DiscardPanel discard_panel;

TextPanel* or_discard(TextPanel* panel) { return panel != nullptr ? panel : &discard_panel; }
} // namespace

Game::Game(SeedSource seed_source) : seed_source_(std::move(seed_source)) { attach_panels({}); }

void Game::attach_panels(const Panels& panels)
{
    panels_ = {or_discard(panels.Memo1), or_discard(panels.Memo2), or_discard(panels.Memo5), or_discard(panels.Memo6),
               or_discard(panels.Memo7)};
}

void Game::select_country(std::int32_t country)
{
    if (is_country_index(country))
        state.country_mouse = country;
}

} // namespace quorvane
