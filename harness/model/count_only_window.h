// SPDX-License-Identifier: MIT
// A stand-in for the Repartitions window that only counts its displays.
#pragma once

#include "breakdown_export.h"

namespace quorvane {

// A modal window that only counts how often it was shown, for checks that care about no more.
class CountOnlyWindow final : public ModalWindow {
public:
    void show_modal(const BreakdownExport&) override { ++shown; }
    int shown = 0;
};

} // namespace quorvane
