// SPDX-License-Identifier: MIT
// Runs a step inside every modal display that starts while it lives, then closes the window.
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

// Runs `during` inside every modal display that starts while it lives, from the display's
// own event loop, and then closes the modal window as its close box does; a display that
// never starts leaves `displays_closed` at 0 instead of blocking the test. Given a window, it
// watches that one, so that a display that is wrongly not modal still ends.
class ModalWindowCloser {
public:
    explicit ModalWindowCloser(std::function<void(QWidget&)> during = {}, QWidget* window = nullptr)
        : during_(std::move(during)), window_(window)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { close_modal_window(); });
        timer_.start();
    }

    int displays_closed = 0;

private:
    void close_modal_window()
    {
        QWidget* modal = window_ != nullptr ? window_ : QApplication::activeModalWidget();
        if (busy_ || modal == nullptr || !modal->isVisible())
            return;
        busy_ = true;
        ++displays_closed;
        if (during_)
            during_(*modal);
        if (modal->isVisible()) {
            // The close box reaches the window as a close event on its native window.
            QCloseEvent close;
            if (QWindow* window = modal->windowHandle())
                QCoreApplication::sendEvent(window, &close);
            else
                modal->close();
        }
        busy_ = false;
    }

    std::function<void(QWidget&)> during_;
    QWidget* window_;
    QTimer timer_;
    bool busy_ = false;
};
