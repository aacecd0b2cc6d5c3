// SPDX-License-Identifier: MIT
// What an export hands the window that shows it, and the interface of that window.
#pragma once

#include "game_state.h"

#include <cstdint>
#include <string>

namespace quorvane {

// What an export made, as it hands it to the window that shows it, so that the window draws
// this export and never reads the game's state back.
struct BreakdownExport {
    std::int32_t country = 0; // the selected country, 1..50
    std::string country_name; // as the game names it: empty until a new game fills the names
    OneBased<double, sectors> figures{};
    breakdown_variant variant = breakdown_variant::weighted_breakdown;
};

// A window the game can show modally: show_modal returns once the user has closed it.
class ModalWindow {
public:
    virtual ~ModalWindow() = default;
    virtual void show_modal(const BreakdownExport& exported) = 0;
};

} // namespace quorvane
