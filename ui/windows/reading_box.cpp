// SPDX-License-Identifier: MIT
// Reading "countries.txt" behind a progress box that keeps the window answering and can stop it.
#include "reading_box.h"

#include "application_title.h"
#include "background_country_load.h"
#include "game_error.h"
#include "messages.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <string>

namespace {

using quorvane::BackgroundCountryLoad;
using namespace std::chrono_literals;

// Most files are read well within this, waited for as a plain call: the window then takes no
// event in the middle of a new game, as before.
constexpr auto plain_wait = 100ms;
// How often the window's loop looks whether the read has ended.
constexpr auto end_check = 10ms;
// How long a read that was told to stop is waited for once the window's loop has ended.
constexpr auto stop_wait = 1s;

// Runs the window's events until the read ends, or the quiet part of the wait does, or the
// program quits; true if the read has ended.
bool run_events_until_end(QEventLoop& loop, const BackgroundCountryLoad& reading, QEventLoop::ProcessEventsFlags flags)
{
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (reading.ended())
            loop.quit();
    });
    check.start(end_check);
    loop.exec(flags);
    return reading.ended();
}

} // namespace

FilesWithReadingBox::FilesWithReadingBox() : GameFiles(load, write) {}

void FilesWithReadingBox::load(GameFiles& self, quorvane::GameState& state)
{
    QPointer<QWidget> window = static_cast<FilesWithReadingBox&>(self).window_;
    QElapsedTimer since_start;
    since_start.start();
    BackgroundCountryLoad reading(state.countries_datas);

    if (!reading.wait_for(plain_wait)) {
        // Until the box shows, the window paints but its clicks and keys wait in the queue.
        QEventLoop loop;
        QTimer box_due;
        box_due.setSingleShot(true);
        box_due.setTimerType(Qt::PreciseTimer);
        QObject::connect(&box_due, &QTimer::timeout, &loop, &QEventLoop::quit);
        box_due.start(
            std::max(std::chrono::milliseconds{0}, box_delay - std::chrono::milliseconds{since_start.elapsed()}));
        if (!run_events_until_end(loop, reading, QEventLoop::ExcludeUserInputEvents)) {
            QProgressDialog box(QString::fromUtf8("Lecture de countries.txt…"), QStringLiteral("Annuler"), 0, 0,
                                window);
            box.setObjectName(QStringLiteral("ReadingBox"));
            box.setWindowTitle(application_title());
            box.setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
            box.setMinimumDuration(0);
            box.setAutoClose(false);
            box.setAutoReset(false);
            // The button, Escape and the box's close box all stop the read.
            QObject::connect(&box, &QProgressDialog::canceled, &loop, [&] { reading.cancel(); });
            QObject::connect(&box, &QDialog::rejected, &loop, [&] { reading.cancel(); });
            box.show();
            run_events_until_end(loop, reading, QEventLoop::AllEvents);
        }
    }
    // The program is quitting while the read goes on: it is stopped, and what it read is kept
    // only if it ends in time.
    if (!reading.ended()) {
        reading.cancel();
        if (!reading.wait_for(stop_wait))
            throw quorvane::GameError(std::string(quorvane::messages::reading_cancelled));
    }
    reading.finish(state.countries_datas);
}

void FilesWithReadingBox::write(GameFiles& /*self*/, std::string_view bytes) { quorvane::write_breakdown_file(bytes); }
