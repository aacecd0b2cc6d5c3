// SPDX-License-Identifier: MIT
// The operations computed at extended precision, on a game in memory, for either extended type.
#include "extended_workload.h"

#include "game.h"
#include "text_panel.h"

#include <cstdint>

// Everything here lives in the model's namespace: the software twin renames it, and a top-level
// class with inline members would be defined twice, differently, in one program.
namespace quorvane {

namespace {

// The operations write their lines; nothing reads them back.
class DiscardingPanel final : public TextPanel {
public:
    void clear() override {}
    void append_line(std::string_view line) override { last_size_ = line.size(); }

private:
    std::size_t last_size_ = 0;
};

class GameWorkload final : public extended_bench::Workload {
public:
    explicit GameWorkload(std::string country_file) : country_file_(std::move(country_file))
    {
        files_.country_data = country_file_;
        game_.attach_panels({&panels_[0], &panels_[1], &panels_[2], &panels_[3], &panels_[4]});
        game_.attach_files(files_);
        game_.start_new_game(one_cycle);
    }

    void new_game_capacities() override { game_.start_new_game(one_cycle); }
    void yearly_turn() override { game_.play_year(production_mode::manual_and_automaton); }
    void views() override
    {
        country_ = country_ % countries + 1;
        game_.select_country(country_);
        game_.show_player_holdings(1);
        game_.show_player_holdings(2);
        game_.show_country_view();
    }
    double observed() const override { return game_.state.capacity_total + game_.state.world_output_1; }

private:
    // The capacities are what is measured; one cycle of the allocation keeps it out of the figure.
    static constexpr AllocationOptions one_cycle{1};

    std::string country_file_;
    DiscardingPanel panels_[5]; // NOLINT(*-avoid-c-arrays)
    MemoryFiles files_;
    // A fresh seed for each new game, as the clock gives, at the cost of an addition: a system
    // source of random numbers would cost more than the long double side's whole new game on
    // some machines, and hide what the software type costs.
    std::uint32_t seed_ = 0x2545F491;
    Game game_{[this] { return seed_ += 0x9E3779B9; }};
    int country_ = 1;
};

} // namespace

std::unique_ptr<extended_bench::Workload> make_extended_workload(std::string country_file)
{
    return std::make_unique<GameWorkload>(std::move(country_file));
}

} // namespace quorvane
