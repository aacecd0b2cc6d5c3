// SPDX-License-Identifier: MIT
// The one failure type of the game, carrying the French message of its box.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvane {

// The one failure type of the game: it carries the French message shown in the failure box,
// without the closing full stop, which the box adds.
class GameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorvane
