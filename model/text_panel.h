// SPDX-License-Identifier: MIT
// The interface through which the model writes into the window's text panels.
#pragma once

#include <string_view>

namespace quorvane {

// A multi-line text box as the game sees it: it only ever clears it and appends lines (UTF-8).
class TextPanel {
public:
    virtual ~TextPanel() = default;
    virtual void clear() = 0;
    virtual void append_line(std::string_view line) = 0;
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
