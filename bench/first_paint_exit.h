// SPDX-License-Identifier: MIT
// A start-up benchmark's probe: prints "painted" at a window's first paint and ends the event loop.
#pragma once

class QWidget;

// Once window has been painted for the first time, prints the line "painted" on standard
// output, then the process's resident memory (resident_memory.h), and ends the event loop, so
// that a start-up can be timed and weighed from outside the process.
void exit_after_first_paint(QWidget& window);
