// SPDX-License-Identifier: MIT
// The extended-precision workload of the extended benchmark, built once per extended type.
#include "extended_workload.h"

#include "game.h"
#include "text_panel.h"

#include <random>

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
    std::random_device seeds_;
    Game game_{[this] { return static_cast<std::uint32_t>(seeds_()); }};
    int country_ = 1;
};

} // namespace

std::unique_ptr<extended_bench::Workload> make_extended_workload(std::string country_file)
{
    return std::make_unique<GameWorkload>(std::move(country_file));
}

} // namespace quorvane
