// SPDX-License-Identifier: MIT
// Reading the program's arguments before any window exists.
#include "command_line.h"

#include <algorithm>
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
                          "Les options communes aux programmes Qt (-platform, -style, -display, -reverse,\n"
                          "-qwindowgeometry, etc.) sont prises comme par tout programme Qt.\n"
                          "\n"
                          "Dans la fenêtre, F1 affiche l'aide des commandes ; Ctrl+P et Ctrl+R exportent la\n"
                          "répartition par secteur du pays choisi.\n");
}

// The options QApplication takes out of the arguments, spelt as Qt reads them: with one dash
// or two, a value in the next argument where they take one; the three of `joined_qt_options`
// also as "-style=Fusion". Qt leaves X11's own (-display to -visual) to other platforms' programs
// unread, as harmlessly as every Qt program does.
struct QtOption {
    const char* name;
    bool takes_value;
};
constexpr QtOption qt_options[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"reverse", false},
    {"widgetcount", false},
    {"testability", false},
    {"qdevel", false},
    // X11's.
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"name", true},
    {"visual", true},
    {"nograb", false},
    {"dograb", false},
};
constexpr const char* joined_qt_options[] = {"style", "stylesheet", "qmljsdebugger"};

// The name an option-like argument gives, read as Qt reads one or two leading dashes; empty for
// an argument without a dash.
QString option_name(const QString& argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return {};
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

// The Qt option `argument` names; none if it names none.
const QtOption* qt_option(const QString& argument)
{
    const QString name = option_name(argument);
    const auto* found =
        std::ranges::find_if(qt_options, [&](const QtOption& option) { return name == QLatin1String(option.name); });
    return found == std::ranges::end(qt_options) ? nullptr : found;
}

bool is_joined_qt_option(const QString& argument)
{
    const QString name = option_name(argument);
    return std::ranges::any_of(joined_qt_options, [&](const char* option) {
        return name.startsWith(QLatin1String(option) + QLatin1Char('='));
    });
}

// Whether a window geometry (X11's form, "WxH+X+Y") places the window.
bool geometry_places(const QString& geometry)
{
    return geometry.contains(QLatin1Char('+')) || geometry.contains(QLatin1Char('-'));
}

QString environment_value(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? QString() : QString::fromLocal8Bit(value);
}

#if QUORVANE_XCB
bool x_display_answers(const QString& display)
{
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}
#else
bool x_display_answers(const QString&) { return true; }
#endif

} // namespace

CommandLineAnswer read_command_line(const QStringList& arguments)
{
    CommandLineAnswer answer;
    const auto refuse = [&](const QString& why) {
        answer.start_game = false;
        answer.exit_code = 2;
        answer.to_stderr = QStringLiteral("quorvane : %1\n\n").arg(why) + usage_text();
        return answer;
    };
    bool help = false;
    bool version = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            help = true;
        } else if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            version = true;
        } else if (const QtOption* option = qt_option(argument)) {
            if (!option->takes_value)
                continue;
            if (i + 1 == arguments.size())
                return refuse(QStringLiteral("option sans valeur : %1").arg(argument));
            const QString& value = arguments.at(++i);
            const QLatin1String name(option->name);
            if (name == QLatin1String("platform"))
                answer.platform = value;
            else if (name == QLatin1String("display"))
                answer.display = value;
            else if (name == QLatin1String("qwindowgeometry") || name == QLatin1String("geometry"))
                answer.window_placed = geometry_places(value);
        } else if (!is_joined_qt_option(argument)) {
            // Named as typed, in French.
            return refuse(argument.startsWith(QLatin1Char('-'))
                              ? QStringLiteral("option inconnue : %1").arg(argument)
                              : QStringLiteral("argument inattendu : « %1 »").arg(argument));
        }
    }

    // Help first: it says what the version option does.
    if (help) {
        answer.start_game = false;
        answer.to_stdout = usage_text();
    } else if (version) {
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

bool graphical_session_available(const CommandLineAnswer& asked)
{
    // Qt takes the command line's platform and display before the environment's.
    const QString platform = asked.platform.isEmpty() ? environment_value("QT_QPA_PLATFORM") : asked.platform;
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")))
        return true;
    if (platform.isEmpty() && !environment_value("WAYLAND_DISPLAY").isEmpty())
        return true;
    // Qt picks Wayland in a Wayland session, whose compositor answers on its default socket
    // even when WAYLAND_DISPLAY is unset.
    if (platform.isEmpty() && environment_value("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return true;
    const QString display = asked.display.isEmpty() ? environment_value("DISPLAY") : asked.display;
    if (display.isEmpty())
        return false;
    return x_display_answers(display);
}
