// SPDX-License-Identifier: MIT
// A virtual X server (Xvfb) for one test or benchmark run.
#pragma once

#include "child_process.h"

#include <chrono>
#include <memory>
#include <string>

// A virtual X server (Xvfb) for one test or benchmark run. The server picks a free display
// number itself and reports it once it accepts clients, so concurrent runs never collide.
class VirtualDisplay {
public:
    // Throws std::runtime_error when Xvfb is missing or not ready within the timeout.
    explicit VirtualDisplay(std::chrono::milliseconds startup_timeout = std::chrono::seconds(20));
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The value for DISPLAY, such as ":3".
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};
