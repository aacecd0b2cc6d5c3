// SPDX-License-Identifier: MIT
// Text panels held in memory, which tests read back line by line.
#pragma once

#include "text_panel.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// A panel held in memory, which tests read back line by line.
class LinePanel final : public TextPanel {
public:
    explicit LinePanel(std::string_view initial_line) : lines_{std::string(initial_line)} {}
    void clear() override { lines_.clear(); }
    void append_line(std::string_view line) override { lines_.emplace_back(line); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// The five panels of the main window, held in memory.
struct FakePanels {
    LinePanel Memo1{"Memo1"};
    LinePanel Memo2{"Memo2"};
    LinePanel Memo5{"Memo5"};
    LinePanel Memo6{"Memo6"};
    LinePanel Memo7{"Memo7"};

    Panels panels() { return {&Memo1, &Memo2, &Memo5, &Memo6, &Memo7}; }
};

} // namespace quorvane

// Both live in the model's namespace, which the software twin renames, so that the twin's
// panels are classes of their own and not a second definition of these.
using quorvane::FakePanels;

using Lines = std::vector<std::string>;
