// SPDX-License-Identifier: MIT
#pragma once

#include "text_panel.h"

#include <string>
#include <vector>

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
