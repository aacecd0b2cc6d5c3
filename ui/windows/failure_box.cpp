// SPDX-License-Identifier: MIT
// The failure box: a failure's message shown in a modal box.
#include "failure_box.h"

#include "application_title.h"
#include "descriptor_reserve.h"
#include "qt_translations.h"

#include <QApplication>
#include <QMessageBox>

// Closes a message by its last character's code and shows it in a blocking error box: "Erreur 12"
// becomes "Erreur 12.", while an ending ".", "!" or ")" stays as it is.
QString with_closing_full_stop(const QString& message)
{
    // back() needs at least one character, so emptiness is tested first.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void show_failure(const QString& message)
{
    // What the box needs may be the very descriptors the failure found used up.
    const descriptor_reserve::HandedBack handed_back;
    load_qt_translations(); // the OK button in the system's wording
    QMessageBox box(QMessageBox::Critical, application_title(), with_closing_full_stop(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("FailureBox"));
    box.exec();
}
