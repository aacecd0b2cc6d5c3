// SPDX-License-Identifier: MIT
// Reading the program's arguments before any window exists.
#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdlib>

#if QUORVANE_XCB
#include <xcb/xcb.h>
#endif

namespace {

QString usage_text()
{
    return QStringLiteral("Usage : quorvane [OPTION]\n"
                          "Jeu de simulation économique pour deux joueurs, en français.\n"
                          "Sans option, ouvre la fenêtre du jeu ; le jeu lit countries.txt et écrit transmis.txt\n"
                          "dans le dossier courant.\n"
                          "\n"
                          "Options :\n"
                          "  -h, --help     affiche cette aide et quitte\n"
                          "  -v, --version  affiche la version et quitte\n"
                          "\n"
                          "Dans la fenêtre, F1 affiche l'aide des commandes ; Ctrl+P et Ctrl+R exportent la\n"
                          "répartition par secteur du pays choisi.\n");
}

QString environment_value(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? QString() : QString::fromLocal8Bit(value);
}

#if QUORVANE_XCB
bool x_display_answers()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}
#else
bool x_display_answers() { return true; }
#endif

} // namespace

CommandLineAnswer read_command_line(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("aide"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);

    CommandLineAnswer answer;
    const auto refuse = [&](const QString& why) {
        answer.start_game = false;
        answer.exit_code = 2;
        answer.to_stderr = QStringLiteral("quorvane : %1\n\n").arg(why) + usage_text();
        return answer;
    };
    // The parser's own messages are in English: a refused line names, in French, the first
    // argument that is not one of the two options, as it was typed.
    const bool accepted = parser.parse(arguments);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool known = argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
                           argument == QLatin1String("-v") || argument == QLatin1String("--version");
        if (!known)
            return refuse(argument.startsWith(QLatin1Char('-'))
                              ? QStringLiteral("option inconnue : %1").arg(argument)
                              : QStringLiteral("argument inattendu : « %1 »").arg(argument));
    }
    if (!accepted)
        return refuse(parser.errorText());

    // Help first: it says what the version option does.
    if (parser.isSet(help)) {
        answer.start_game = false;
        answer.to_stdout = usage_text();
    } else if (parser.isSet(version)) {
        answer.start_game = false;
        answer.to_stdout = QStringLiteral("quorvane %1\n").arg(QStringLiteral(QUORVANE_VERSION));
    }
    return answer;
}

QString no_display_message()
{
    return QStringLiteral("quorvane : ce jeu a besoin d'une session graphique (X11 ou Wayland) ; "
                          "aucun affichage n'est accessible (DISPLAY, WAYLAND_DISPLAY).");
}

bool graphical_session_available()
{
    const QString platform = environment_value("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")))
        return true;
    if (platform.isEmpty() && !environment_value("WAYLAND_DISPLAY").isEmpty())
        return true;
    // Qt picks Wayland in a Wayland session, whose compositor answers on its default socket
    // even when WAYLAND_DISPLAY is unset.
    if (platform.isEmpty() && environment_value("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return true;
    if (environment_value("DISPLAY").isEmpty())
        return false;
    return x_display_answers();
}
