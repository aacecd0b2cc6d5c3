// SPDX-License-Identifier: MIT
// The text of a "countries.txt" made from figures, for tests.
#pragma once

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

// A record whose capacity comes from `figure1` and `sector1` alone, all other figures 0:
// 100 × figure1 × sector1 × 0.001, a tenth of their product.
inline std::array<double, 12> record_with_capacity_figure(double figure1, double sector1)
{
    return {figure1, 0, sector1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}
