// SPDX-License-Identifier: MIT
// What the program's arguments ask for, and the texts it prints for them.
#pragma once

#include <QString>
#include <QStringList>

// What the program's arguments ask for, read before any window or application object exists.
struct CommandLineAnswer {
    bool start_game = true;
    int exit_code = 0;
    QString to_stdout; // --help, --version
    QString to_stderr; // a refused argument, then the usage
    // Of Qt's own options, which stay in the arguments for QApplication, what the program needs
    // before it: the platform and display asked for (empty when not), and whether a window
    // geometry places the window.
    QString platform;
    QString display;
    bool window_placed = false;
};

// `arguments` includes the program's own name first, as argv does.
CommandLineAnswer read_command_line(const QStringList& arguments);

// The one line the program prints, and exits 1 on, when there is no graphical session.
QString no_display_message();

// False when the game cannot open a window here: neither an X display nor a Wayland display
// named on the command line or in the environment (nor a Wayland session), or an X display that
// refuses the connection. A platform other than X11 (Wayland, offscreen), asked for with
// -platform or QT_QPA_PLATFORM, is left to Qt.
bool graphical_session_available(const CommandLineAnswer& asked);
