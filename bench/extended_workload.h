// SPDX-License-Identifier: MIT
// The operations whose arithmetic is at extended precision, on a game in memory, for the extended benchmark.
#pragma once

#include <memory>
#include <string>

// The operations whose arithmetic is at extended precision, on a game in memory. The model is
// built once per extended type (the software twin lives in namespace quorvane_soft), so the
// interface stays outside the model's namespace and one benchmark can time both types.
namespace extended_bench {

class Workload {
public:
    virtual ~Workload() = default;
    // A new game with a fresh seed, its allocation stopped after one cycle: the file, the fifty
    // capacities and their total, and the little allocation left.
    virtual void new_game_capacities() = 0;
    virtual void yearly_turn() = 0;
    // Both players' holdings and the country view, for the next country in turn.
    virtual void views() = 0;
    // Something of the state for the optimiser to keep.
    virtual double observed() const = 0;
};

} // namespace extended_bench

namespace quorvane {
std::unique_ptr<extended_bench::Workload> make_extended_workload(std::string country_file);
} // namespace quorvane
