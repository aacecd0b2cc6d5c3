// SPDX-License-Identifier: MIT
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

} // namespace quorvane

// The five panels of the main window, held in memory.
struct FakePanels {
    quorvane::LinePanel Memo1{"Memo1"};
    quorvane::LinePanel Memo2{"Memo2"};
    quorvane::LinePanel Memo5{"Memo5"};
    quorvane::LinePanel Memo6{"Memo6"};
    quorvane::LinePanel Memo7{"Memo7"};

    quorvane::Panels panels() { return {&Memo1, &Memo2, &Memo5, &Memo6, &Memo7}; }
};

using Lines = std::vector<std::string>;
