// SPDX-License-Identifier: MIT
// A stand-in for the Repartitions window that counts its displays and keeps the last export.
#pragma once

#include "breakdown_export.h"
#include "repartitions_display.h"

#include <optional>

// Stands for the Repartitions window, for the main window or for the model alone: counts its
// displays, keeps what the last export handed it and returns at once.
class CountingModalWindow final : public RepartitionsDisplay, public quorvane::ModalWindow {
public:
    void show_export(const ExportShown& shown) override
    {
        ++displays;
        last_shown = shown;
    }
    void show_modal(const quorvane::BreakdownExport&) override { ++displays; }
    int displays = 0;
    std::optional<ExportShown> last_shown;
};
