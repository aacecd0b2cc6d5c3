// SPDX-License-Identifier: MIT
// What Qt's accessibility layer gets wrong for this program, set right.
#pragma once

// Teaches Qt's accessibility layer what its defaults get wrong for this program: a top-level
// widget marked as a dialog is announced as a dialog (not as a filler), and a menu entry with
// no text gets a name that says it does nothing. Safe to call more than once; call before the
// first window is shown.
void install_accessible_roles();
