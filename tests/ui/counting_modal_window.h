// SPDX-License-Identifier: MIT
#pragma once

#include "modal_window.h"

// Stands for the Repartitions window: counts its displays and returns at once.
class CountingModalWindow final : public quorvane::ModalWindow {
public:
    void show_modal() override { ++displays; }
    int displays = 0;
};
