// SPDX-License-Identifier: MIT
#include "application_title.h"
#include "game.h"
#include "main_window.h"
#include "program_icon.h"
#include "repartitions_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(application_title());
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    QApplication::setWindowIcon(program_icon());

    quorvane::Game game;
    TForm2 Form2(game.state);
    TForm1 Form1(game, Form2);
    Form1.show();
    return QApplication::exec();
}
