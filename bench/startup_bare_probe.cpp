// SPDX-License-Identifier: MIT
// The yardstick for the game's start-up: a bare Qt Widgets program showing one empty window,
// ending after its first paint.
#include "first_paint_exit.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    exit_after_first_paint(window);
    window.show();
    return QApplication::exec();
}
