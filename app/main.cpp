// SPDX-License-Identifier: MIT
// The program's entry: answers the command line, then hands over to the game program.
#include "command_line.h"
#include "game_program.h"

#include <QApplication>

#include <cstdio>

namespace {

void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before any window exists, so that --help and --version need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineAnswer answer = read_command_line(arguments);
    print(stdout, answer.to_stdout);
    print(stderr, answer.to_stderr);
    if (!answer.start_game)
        return answer.exit_code;
    // Qt would abort with a core dump and advice to reinstall; one line says what is missing.
    if (!graphical_session_available()) {
        print(stderr, no_display_message() + QLatin1Char('\n'));
        return 1;
    }

    QApplication application(argc, argv);
    set_up_application();
    GameProgram program;
    program.main_window().show();
    return QApplication::exec();
}
