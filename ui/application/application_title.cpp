// SPDX-License-Identifier: MIT
// The application's title, from the program file's name.
#include "application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

// Cuts a program path down to a title: /opt/MyGAME.v2.bin gives Mygame, and a first letter in
// lower case stays so.
QString application_title_for(const QString& program_path)
{
    QString title = QFileInfo(program_path).fileName();
    const qsizetype full_stop = title.indexOf(u'.');
    // A full stop at index 0 counts too, so .game leaves an empty title.
    if (full_stop >= 0)
        title.truncate(full_stop);
    if (title.size() > 1)
        title = title.left(1) + title.mid(1).toLower();
    return title;
}

QString application_title() { return application_title_for(QCoreApplication::applicationFilePath()); }
