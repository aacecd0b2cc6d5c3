// SPDX-License-Identifier: MIT
#include "game_program.h"

#include "application_title.h"
#include "program_icon.h"

#include <QApplication>

void set_up_application()
{
    QApplication::setApplicationName(application_title());
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    QApplication::setWindowIcon(program_icon());
    // A Wayland compositor matches the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVANE_APP_ID));
}

void RepartitionsOnDemand::show_modal()
{
    if (!Form2_)
        Form2_ = std::make_unique<TForm2>(state_);
    Form2_->show_modal();
}

GameProgram::GameProgram() : repartitions_(game_.state), Form1_(game_, repartitions_) {}
