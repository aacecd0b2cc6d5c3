// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// A multi-line text box as the game sees it: it only ever clears it and appends lines (UTF-8).
class TextPanel {
public:
    virtual ~TextPanel() = default;
    virtual void clear() = 0;
    virtual void append_line(std::string_view line) = 0;
};

// A panel held in memory: the model's tests and the headless run use it.
class LinePanel final : public TextPanel {
public:
    explicit LinePanel(std::string_view initial_line) : lines_{std::string(initial_line)} {}
    void clear() override { lines_.clear(); }
    void append_line(std::string_view line) override { lines_.emplace_back(line); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// The five panels the game writes, by their control names.
struct Panels {
    TextPanel* Memo1 = nullptr;
    TextPanel* Memo2 = nullptr;
    TextPanel* Memo5 = nullptr;
    TextPanel* Memo6 = nullptr;
    TextPanel* Memo7 = nullptr;
};

} // namespace quorvane
