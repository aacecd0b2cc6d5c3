// SPDX-License-Identifier: MIT
#pragma once

#include "game_state.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

// Text of a "countries.txt" holding the given figures, one record per entry of `records`:
// a name line, then the twelve figures on one line.
inline std::string country_file(const std::vector<std::array<double, 12>>& records)
{
    std::string text;
    int index = 1;
    for (const auto& figures : records) {
        text += "Pays " + std::to_string(index++) + "\n";
        for (double figure : figures) {
            char number[64];
            std::snprintf(number, sizeof number, "%.17g ", figure);
            text += number;
        }
        text += "\n";
    }
    return text;
}

// A record whose capacity is exactly `capacity` tenths of sector figure 1 times figure 1:
// 100 × figure 1 × sector 1 × 0.001.
inline std::array<double, 12> record_with_capacity_figure(double figure1, double sector1)
{
    return {figure1, 0, sector1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}
