// SPDX-License-Identifier: MIT
#include "game_program.h"

#include "application_title.h"
#include "program_icon.h"
#include "window_font.h"

#include <QApplication>

void set_up_application()
{
    QApplication::setApplicationName(application_title());
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    QApplication::setWindowIcon(program_icon());
    // A Wayland compositor matches the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVANE_APP_ID));
    // Before any widget exists, so that no control ever loads the toolkit's default font.
    QApplication::setFont(game_font(window_font_pixels));
}

RepartitionsOnDemand::~RepartitionsOnDemand()
{
    // Null once its owner has destroyed it.
    delete Form2_.data();
}

void RepartitionsOnDemand::show_export(const ExportShown& shown)
{
    if (!Form2_)
        Form2_ = new TForm2(owner_);
    Form2_->show_export(shown);
}

GameProgram::GameProgram() : Form1_(game_, repartitions_) { repartitions_.set_owner(&Form1_); }
