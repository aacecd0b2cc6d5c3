// SPDX-License-Identifier: MIT
// Loading Qt's own translations for the desktop's language.
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Tries the load at most once per process; a call before the application object exists does not
// count as the try.
void load_qt_translations()
{
    static bool tried = false;
    if (tried || QCoreApplication::instance() == nullptr)
        return;
    tried = true;
    // installTranslator does not take ownership, so the application as parent keeps the translator
    // alive.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
