// SPDX-License-Identifier: MIT
// The descriptors kept back from start-up so that a failure box can show with none left.
#pragma once

#include <QString>

// A few descriptors held from start-up for the failure box, as servers keep one for EMFILE:
// when the process has used up its open files, the box still needs some to appear (the error
// icon's theme and Qt's translations are read from files, a window's picture may come as a
// descriptor), so they are handed back just before it is shown and taken again once it is gone.
namespace descriptor_reserve {

// How many descriptors the reserve holds.
constexpr int held = 8;
// How many descriptors the start-up needs free at once beside the reserve: the X11 connection,
// the event loop's wake-ups, the session bus and the files read while the window is built
// (eight on a bare X server, a few more kept for a desktop's input method and buses).
constexpr int start_up_needs = 12;

// Whether the process may open enough descriptors to start and to keep the reserve, counted
// under its current limit among those not already open. Call before anything opens one.
bool enough_to_start();
// The one line said when it may not.
QString too_few_message();

// Takes the reserve's descriptors, as many as the process may still open.
void take();
// Gives them back.
void release();

// Gives the reserve back for its lifetime, then takes it again.
class HandedBack {
public:
    HandedBack() { release(); }
    ~HandedBack() { take(); }
    HandedBack(const HandedBack&) = delete;
    HandedBack& operator=(const HandedBack&) = delete;
};

} // namespace descriptor_reserve
