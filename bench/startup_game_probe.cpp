// SPDX-License-Identifier: MIT
// The game's start-up through the same code as the program, ending after the first paint of
// the main window.
#include "first_paint_exit.h"
#include "game_program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    set_up_application();
    GameProgram program;
    exit_after_first_paint(program.main_window());
    program.main_window().show();
    return QApplication::exec();
}
