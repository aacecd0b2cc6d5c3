// SPDX-License-Identifier: MIT
// What the Repartitions window draws: the export just made.
#pragma once

#include "game_state.h"
#include "breakdown_export.h"

#include <QString>

#include <array>

// What the Repartitions window draws: the export just made, as the export left it.
struct ExportShown {
    QString country_name; // empty for no country
    std::array<double, quorvane::sectors> figures{};
    quorvane::breakdown_variant variant = quorvane::breakdown_variant::weighted_breakdown;
};

// What an export handed over, as the window draws it: the country named as the menus name it.
ExportShown exported_figures(const quorvane::BreakdownExport& exported);

// Where the main window's exports end: a window shown modally with what the export made.
class RepartitionsDisplay {
public:
    virtual ~RepartitionsDisplay() = default;
    // Returns once the user has closed the window; raises GameError when it cannot be shown.
    virtual void show_export(const ExportShown& shown) = 0;
};
