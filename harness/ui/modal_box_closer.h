// SPDX-License-Identifier: MIT
// Closes every modal box that opens while it lives, keeping what the last one showed.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Closes every modal box that opens while it lives, from the box's own event loop, by a
// click on its OK button, and keeps what the last one showed; a box that never opens leaves
// `boxes_closed` at 0 instead of blocking the test.
class ModalBoxCloser {
public:
    ModalBoxCloser()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { close_modal_box(); });
        timer_.start();
    }

    int boxes_closed = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int button_count = 0;

private:
    void close_modal_box()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        ++boxes_closed;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            modal->close();
            return;
        }
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        button_count = static_cast<int>(box->buttons().size());
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    }

    QTimer timer_;
};
