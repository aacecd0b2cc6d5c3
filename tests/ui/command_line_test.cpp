// SPDX-License-Identifier: MIT
// Tests of the program's command line, on the real program.
#include "command_line.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

// Checks the command line on two levels: read_command_line called inside the test, and the built
// program run as a child process whose environment holds no display. Most checks are tables: a
// slot ending in _data declares columns and adds rows, and Qt Test then runs the slot of the same
// name once per row. Two tables share their columns and their check, while the process tests share
// the helpers that strip the environment and collect exit code and output. The last test runs the
// play script and expects the same message as the program gives without a display.
const QString usage_start = QStringLiteral("Usage : quorvane [OPTION]\n");

// An exit_code of -1 means that the program did not start or did not end in time, and -2 that it
// ended abnormally; both texts stay empty in the -1 case. The tables expect only 0, 1 or 2, so
// neither value can pass for a real answer.
struct ProgramRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// The real program, started with `arguments` in `environment`; fails the test if it does not
// end within a few seconds (a window opened where none should).
ProgramRun run_program(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    // The arguments go over as a list with no shell between, so none is split or expanded.
    program.start(QStringLiteral(QUORVANE_PROGRAM), arguments);
    ProgramRun run;
    // A failed start returns the untouched result, and its -1 then fails the caller's comparison
    // of exit codes.
    if (!program.waitForStarted(10000))
        return run;
    if (!program.waitForFinished(15000)) {
        program.kill();
        // Waits for the killed child to be gone, since a QProcess must not be destroyed while its
        // process still runs.
        program.waitForFinished();
        return run;
    }
    // exitCode() means something only after a normal exit, so a crash is given its own value.
    run.exit_code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

// No display of any kind: whatever the test command runs under.
QProcessEnvironment without_display()
{
    // A copy of the test's own environment: the child keeps variables such as PATH and HOME, and
    // the changes below do not touch the test process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, or a test run under "offscreen" would hand that platform to the
    // program and hide the lack of a display. Removing a variable that is not set does nothing.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    // The output is decoded as UTF-8 in run_program, so the child is given a UTF-8 locale.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

// Null and empty texts alike start with an empty text.
bool begins_with(const QString& text, const QString& start) { return start.isEmpty() || text.startsWith(start); }

// The columns of a table of arguments and what the program answers to them.
void add_answer_columns()
{
    // Rows must stream their values in this order and with these types; QFETCH finds them again by
    // column name.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("startsGame");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outStart");
    QTest::addColumn<QString>("errStart");
}

// Reads the current row of such a table and checks the answer.
void check_answer()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, startsGame);
    QFETCH(int, exitCode);
    QFETCH(QString, outStart);
    QFETCH(QString, errStart);

    // Rows leave out the program's name, which comes first in the list as in argv.
    const CommandLineAnswer answer = read_command_line(QStringList{"quorvane"} + arguments);
    QCOMPARE(answer.start_game, startsGame);
    QCOMPARE(answer.exit_code, exitCode);
    QVERIFY2(begins_with(answer.to_stdout, outStart), qPrintable(answer.to_stdout));
    // begins_with accepts any text when the expected start is empty, so this line is what catches
    // unexpected output: with outStart "" and an answer of "x", the line above passes and this one
    // fails.
    QCOMPARE(answer.to_stdout.isEmpty(), outStart.isEmpty());
    QVERIFY2(begins_with(answer.to_stderr, errStart), qPrintable(answer.to_stderr));
    // A refusal shows the usage after its one line.
    QCOMPARE(answer.to_stderr.contains(usage_start), !errStart.isEmpty());
}

} // namespace

// Qt Test pairs a slot with its table by name, so renaming one means renaming the other.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void argumentsAreAnsweredOrRefused_data();
    void argumentsAreAnsweredOrRefused();
    void qtOptionsAreLeftToQt_data();
    void qtOptionsAreLeftToQt();
    void qtOptionsThatComeBeforeTheApplicationAreRead_data();
    void qtOptionsThatComeBeforeTheApplicationAreRead();
    void programAnswersWithoutADisplay_data();
    void programAnswersWithoutADisplay();
    void programWithoutADisplaySaysSoInOneLine_data();
    void programWithoutADisplaySaysSoInOneLine();
    void playScriptSaysTheSameBeforeItBuilds();
};

void CommandLineTest::argumentsAreAnsweredOrRefused_data()
{
    add_answer_columns();

    // QUORVANE_VERSION must be a string literal, as it is joined to its neighbours at compile
    // time.
    const QString version = QStringLiteral("quorvane " QUORVANE_VERSION "\n");
    QTest::newRow("none") << QStringList{} << true << 0 << ""
                          << "";
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << usage_start << "";
    QTest::newRow("-h") << QStringList{"-h"} << false << 0 << usage_start << "";
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << version << "";
    QTest::newRow("-v") << QStringList{"-v"} << false << 0 << version << "";
    // Help wins over version even when it comes second.
    QTest::newRow("help and version") << QStringList{"-v", "--help"} << false << 0 << usage_start << "";
    QTest::newRow("unknown option") << QStringList{"--jouer"} << false << 2 << ""
                                    << "quorvane : option inconnue : --jouer\n";
    QTest::newRow("joined short options") << QStringList{"-hv"} << false << 2 << ""
                                          << "quorvane : option inconnue : -hv\n";
    QTest::newRow("option with a value") << QStringList{"--help=oui"} << false << 2 << ""
                                         << "quorvane : option inconnue : --help=oui\n";
    QTest::newRow("a file name") << QStringList{"countries.txt"} << false << 2 << ""
                                 << "quorvane : argument inattendu : « countries.txt »\n";
    // The list holds one empty text, not nothing: it is refused like any stray argument, with
    // nothing between the two spaces inside the quotation marks.
    QTest::newRow("an empty argument") << QStringList{""} << false << 2 << ""
                                       << "quorvane : argument inattendu : «  »\n";
    QTest::newRow("end of options") << QStringList{"--"} << false << 2 << ""
                                    << "quorvane : option inconnue : --\n";
    // One bad argument refuses the whole line: the version asked for first is not printed, as the
    // empty outStart requires.
    QTest::newRow("known then unknown") << QStringList{"--version", "x"} << false << 2 << ""
                                        << "quorvane : argument inattendu : « x »\n";
}

void CommandLineTest::qtOptionsAreLeftToQt_data()
{
    add_answer_columns();

    QTest::newRow("Qt's style") << QStringList{"-style", "Fusion"} << true << 0 << ""
                                << "";
    QTest::newRow("Qt's style, joined") << QStringList{"-style=Fusion"} << true << 0 << ""
                                        << "";
    QTest::newRow("Qt's option with two dashes") << QStringList{"--platform", "offscreen"} << true << 0 << ""
                                                 << "";
    // Mixes options that take a value with -reverse and -widgetcount, which take none. If -reverse
    // took the next argument, it would swallow -qwindowgeometry and leave 600x400+10+10 as an
    // unexpected argument.
    QTest::newRow("Qt's options together") << QStringList{"-platform",
                                                          "xcb",
                                                          "-display",
                                                          ":0",
                                                          "-reverse",
                                                          "-qwindowgeometry",
                                                          "600x400+10+10",
                                                          "-qwindowtitle",
                                                          "Q",
                                                          "-platformtheme",
                                                          "gtk3",
                                                          "-stylesheet",
                                                          "a.qss",
                                                          "-widgetcount"}
                                           << true << 0 << ""
                                           << "";
    // The value is taken without being read as an option, so --help becomes the window title and
    // the game starts.
    QTest::newRow("a value that reads like an option") << QStringList{"-qwindowtitle", "--help"} << true << 0 << ""
                                                       << "";
    QTest::newRow("Qt's option, then help")
        << QStringList{"-style", "Fusion", "--help"} << false << 0 << usage_start << "";
    QTest::newRow("Qt's option without its value") << QStringList{"-style"} << false << 2 << ""
                                                   << "quorvane : option sans valeur : -style\n";
    // Qt takes only these three joined to their value.
    QTest::newRow("platform joined") << QStringList{"-platform=xcb"} << false << 2 << ""
                                     << "quorvane : option inconnue : -platform=xcb\n";
    QTest::newRow("Qt's option, then an unknown one") << QStringList{"-reverse", "--jouer"} << false << 2 << ""
                                                      << "quorvane : option inconnue : --jouer\n";
}

// Qt's own options, as every Qt program takes them, are left to QApplication.
void CommandLineTest::qtOptionsAreLeftToQt() { check_answer(); }

void CommandLineTest::qtOptionsThatComeBeforeTheApplicationAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("windowPlaced");

    QTest::newRow("none") << QStringList{} << ""
                          << "" << false;
    QTest::newRow("platform and display") << QStringList{"-platform", "wayland", "--display", ":7"} << "wayland"
                                          << ":7" << false;
    // Only an offset counts as a place: 600x400 leaves windowPlaced false, 600x400+10+20 makes it
    // true.
    QTest::newRow("a size alone") << QStringList{"-qwindowgeometry", "600x400"} << ""
                                  << "" << false;
    QTest::newRow("a place") << QStringList{"-qwindowgeometry", "600x400+10+20"} << ""
                             << "" << true;
    // Offsets of zero still name a place, here the top right corner, so the test cannot be whether
    // they differ from zero.
    QTest::newRow("X11's geometry, a place alone") << QStringList{"-geometry", "-0+0"} << ""
                                                   << "" << true;
}

void CommandLineTest::qtOptionsThatComeBeforeTheApplicationAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(bool, windowPlaced);

    const CommandLineAnswer answer = read_command_line(QStringList{"quorvane"} + arguments);
    QVERIFY(answer.start_game);
    QCOMPARE(answer.platform, platform);
    QCOMPARE(answer.display, display);
    QCOMPARE(answer.window_placed, windowPlaced);
}

void CommandLineTest::argumentsAreAnsweredOrRefused() { check_answer(); }

void CommandLineTest::programAnswersWithoutADisplay_data()
{
    // There is no startsGame column, because each row here must be answered without starting the
    // game.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outStart");
    QTest::addColumn<QString>("errStart");

    const QString version = QStringLiteral("quorvane " QUORVANE_VERSION "\n");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage_start << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage_start << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << "";
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << "";
    QTest::newRow("unknown") << QStringList{"--nouvelle-partie"} << 2 << ""
                             << "quorvane : option inconnue : --nouvelle-partie\n";
    // Names xcb with no display to connect to, yet expects the usage and exit code 0: the answer
    // must not depend on a working platform.
    QTest::newRow("Qt's options, then --help")
        << QStringList{"--help", "-style", "Fusion", "-platform", "xcb"} << 0 << usage_start << "";
    QTest::newRow("Qt's display, then --version") << QStringList{"-v", "-display", ":4093"} << 0 << version << "";
    QTest::newRow("Qt's option without its value") << QStringList{"-platform"} << 2 << ""
                                                   << "quorvane : option sans valeur : -platform\n";
}

void CommandLineTest::programAnswersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, outStart);
    QFETCH(QString, errStart);

    const ProgramRun run = run_program(arguments, without_display());
    QCOMPARE(run.exit_code, exitCode);
    QVERIFY2(begins_with(run.out, outStart), qPrintable(run.out));
    QCOMPARE(run.out.isEmpty(), outStart.isEmpty());
    QVERIFY2(begins_with(run.err, errStart), qPrintable(run.err));
    // Stricter than check_answer: when no error is expected, not even a warning from Qt may reach
    // the error output.
    QCOMPARE(run.err.isEmpty(), errStart.isEmpty());
    // first() needs a non-empty list, so each row must hold at least one argument.
    if (arguments.first().startsWith(QLatin1String("--h")) || arguments.first() == QLatin1String("-h")) {
        for (const char* option : {"--help", "--version", "-platform", "-style"})
            QVERIFY(run.out.contains(QString::fromLatin1(option)));
    }
}

void CommandLineTest::programWithoutADisplaySaysSoInOneLine_data()
{
    // An empty display or platform leaves its variable unset instead of setting it to an empty
    // text.
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no display") << ""
                                << "" << QStringList{};
    // A display number no server listens on, as after a session has ended.
    QTest::newRow("display without a server") << ":4093"
                                              << "" << QStringList{};
    QTest::newRow("X11 asked for, no display") << ""
                                               << "xcb" << QStringList{};
    // Qt's options name them before the environment does.
    QTest::newRow("-display without a server") << ""
                                               << "" << QStringList{"-display", ":4093"};
    // The environment names offscreen, which needs no display, so the expected failure shows that
    // the argument overrides it.
    QTest::newRow("-platform xcb, no display") << ""
                                               << "offscreen" << QStringList{"-platform", "xcb"};
}

void CommandLineTest::programWithoutADisplaySaysSoInOneLine()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(QStringList, arguments);

    QProcessEnvironment environment = without_display();
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    const ProgramRun run = run_program(arguments, environment);
    // 1 stands apart from 2, the code for refused arguments.
    QCOMPARE(run.exit_code, 1);
    QCOMPARE(run.out, QString());
    // Compares the whole error output, so any extra line, such as Qt's own message about a
    // platform plugin, fails the test.
    QCOMPARE(run.err, no_display_message() + QLatin1Char('\n'));
    // The comparison above takes its text from no_display_message itself; this pins a phrase of
    // the wording.
    QVERIFY(run.err.contains(QStringLiteral("session graphique")));
}

void CommandLineTest::playScriptSaysTheSameBeforeItBuilds()
{
    QProcess script;
    QProcessEnvironment environment = without_display();
    // No command on the path: a script that went on to install and build would fail at once, and
    // otherwise, instead of building here.
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("/bin/bash"), {QStringLiteral(QUORVANE_SOURCE_DIR "/scripts/play.sh")});
    // Also false when bash could not be started, so no separate wait for the start is needed.
    QVERIFY(script.waitForFinished(15000));
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);
    QCOMPARE(script.exitCode(), 1);
    // The script has to print word for word what no_display_message returns, so a change of
    // wording concerns both.
    QCOMPARE(QString::fromUtf8(script.readAllStandardError()), no_display_message() + QLatin1Char('\n'));
    QCOMPARE(script.readAllStandardOutput(), QByteArray());
}

// Runs on a QCoreApplication, so the test needs no display of its own.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
