// SPDX-License-Identifier: MIT
// The failure box and how it writes a failure's message.
#pragma once

#include <QString>

// A failure's message as the box shows it: a full stop is appended when the message is not
// empty and its last character's code lies above that of the full stop (U+002E).
QString with_closing_full_stop(const QString& message);

// The application's one handler of failures: a modal box over the active window with the
// application's title, the error icon, one OK button and the message closed by a full stop.
// Returns when the user has closed it.
void show_failure(const QString& message);
