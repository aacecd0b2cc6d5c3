// SPDX-License-Identifier: MIT
// The bare window with one line of text: shows what the first text costs any program (the
// font database is built on first use), which the empty bare window never pays.
#include "first_paint_exit.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    QLabel caption(QStringLiteral("Commencement"), &window);
    exit_after_first_paint(window);
    window.show();
    return QApplication::exec();
}
