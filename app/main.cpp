// SPDX-License-Identifier: MIT
#include "game_program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    set_up_application();
    GameProgram program;
    program.main_window().show();
    return QApplication::exec();
}
