// SPDX-License-Identifier: MIT
#pragma once

namespace quorvane {

// A window the game can show modally: show_modal returns once the user has closed it.
class ModalWindow {
public:
    virtual ~ModalWindow() = default;
    virtual void show_modal() = 0;
};

} // namespace quorvane
