// SPDX-License-Identifier: MIT
// Sets the application up and makes the two windows of the game.
#include "game_program.h"

#include "application_title.h"
#include "program_icon.h"
#include "window_font.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>

#include <functional>
#include <utility>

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
    prepare();
    Form2_->show_export(shown);
}

void RepartitionsOnDemand::prepare()
{
    if (Form2_)
        return;
    Form2_ = new TForm2(owner_);
    // Styles, fonts and layout are worked out now rather than at the first show.
    Form2_->ensurePolished();
    for (QWidget* child : Form2_->findChildren<QWidget*>())
        child->ensurePolished();
    // So are the native window, with its title, icon and owner for the window manager, and one
    // drawing of the window off the screen, which lays its controls out and readies the glyphs
    // of its font: the first display then only maps the window and paints it.
    Form2_->create_platform_window();
    Form2_->grab();
}

namespace {

// Waits for the first paint of a window to end, then for the event queue to empty, then runs
// once. The paint ends, flushed, before the call this posts from the paint event runs; the timer
// started then fires only once no other event is waiting: the program is idle.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> run) : QObject(&window), run_(std::move(run))
    {
        window.installEventFilter(this);
        idle_.setSingleShot(true);
        idle_.setInterval(0);
        connect(&idle_, &QTimer::timeout, this, [this] {
            run_();
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { idle_.start(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> run_;
    QTimer idle_;
    bool painted_ = false;
};

} // namespace

void RepartitionsOnDemand::prepare_when_idle_after_first_paint()
{
    if (owner_ != nullptr)
        new AfterFirstPaint(*owner_, [this] { prepare(); });
}

GameProgram::GameProgram() : Form1_(game_, repartitions_)
{
    repartitions_.set_owner(&Form1_);
    repartitions_.prepare_when_idle_after_first_paint();
}
