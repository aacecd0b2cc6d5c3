// SPDX-License-Identifier: MIT
// Ends a benchmark's program once its window has been painted for the first time.
#include "first_paint_exit.h"

#include "resident_memory.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>

namespace {

class FirstPaintWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Queued, so it runs once the whole window, children included, is painted and flushed.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::fputs("painted\n", stdout);
                    std::fflush(stdout);
                    // After the line that stops the clock, so that reading it is not timed.
                    print_resident_memory(stdout, resident_memory_of_this_process());
                    std::fflush(stdout);
                    QApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

} // namespace

// The window, as parent, deletes the filter.
void exit_after_first_paint(QWidget& window) { window.installEventFilter(new FirstPaintWatch(&window)); }
