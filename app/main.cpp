// SPDX-License-Identifier: MIT
// The program's entry: answers the command line, then hands over to the game program.
#include "command_line.h"
#include "descriptor_reserve.h"
#include "game_program.h"

#include <QApplication>

#include <cstdio>

#include <malloc.h>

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
#ifdef __GLIBC__
    // glibc raises the size from which a block gets a mapping of its own each time it frees such a
    // block, so that a window's picture or a long line, once freed, may stay in the heap; a
    // fixed size gives every large block back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // Answered before any window exists, so that --help and --version need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineAnswer answer = read_command_line(arguments);
    print(stdout, answer.to_stdout);
    print(stderr, answer.to_stderr);
    if (!answer.start_game)
        return answer.exit_code;
    // Below this, Qt would start with a window it cannot paint or close.
    if (!descriptor_reserve::enough_to_start()) {
        print(stderr, descriptor_reserve::too_few_message() + QLatin1Char('\n'));
        return 1;
    }
    // Qt would abort with a core dump and advice to reinstall; one line says what is missing.
    if (!graphical_session_available(answer)) {
        print(stderr, no_display_message() + QLatin1Char('\n'));
        return 1;
    }

    descriptor_reserve::take();
    // The X server hands a window's shared-memory picture over as a descriptor: with the
    // process's descriptors used up, that breaks the connection or leaves the window unpainted.
    // Pictures of windows this small go over the connection itself at no cost that shows.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Qt takes its own options (-platform, -style…) out of the arguments.
    QApplication application(argc, argv);
    set_up_application();
    GameProgram program;
    if (answer.window_placed)
        program.main_window().keep_asked_place();
    program.main_window().show();
    return QApplication::exec();
}
