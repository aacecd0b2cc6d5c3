// SPDX-License-Identifier: MIT
// Tests of the program's command line, on the real program.
#include "command_line.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

const QString usage_start = QStringLiteral("Usage : quorvane [OPTION]\n");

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
    program.start(QStringLiteral(QUORVANE_PROGRAM), arguments);
    ProgramRun run;
    if (!program.waitForStarted(10000))
        return run;
    if (!program.waitForFinished(15000)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    run.exit_code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

// No display of any kind: whatever the test command runs under.
QProcessEnvironment without_display()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

// Null and empty texts alike start with an empty text.
bool begins_with(const QString& text, const QString& start) { return start.isEmpty() || text.startsWith(start); }

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void argumentsAreAnsweredOrRefused_data();
    void argumentsAreAnsweredOrRefused();
    void programAnswersWithoutADisplay_data();
    void programAnswersWithoutADisplay();
    void programWithoutADisplaySaysSoInOneLine_data();
    void programWithoutADisplaySaysSoInOneLine();
    void playScriptSaysTheSameBeforeItBuilds();
};

void CommandLineTest::argumentsAreAnsweredOrRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("startsGame");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outStart");
    QTest::addColumn<QString>("errStart");

    const QString version = QStringLiteral("quorvane " QUORVANE_VERSION "\n");
    QTest::newRow("none") << QStringList{} << true << 0 << ""
                          << "";
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << usage_start << "";
    QTest::newRow("-h") << QStringList{"-h"} << false << 0 << usage_start << "";
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << version << "";
    QTest::newRow("-v") << QStringList{"-v"} << false << 0 << version << "";
    QTest::newRow("help and version") << QStringList{"-v", "--help"} << false << 0 << usage_start << "";
    QTest::newRow("unknown option") << QStringList{"--jouer"} << false << 2 << ""
                                    << "quorvane : option inconnue : --jouer\n";
    QTest::newRow("joined short options") << QStringList{"-hv"} << false << 2 << ""
                                          << "quorvane : option inconnue : -hv\n";
    QTest::newRow("option with a value") << QStringList{"--help=oui"} << false << 2 << ""
                                         << "quorvane : option inconnue : --help=oui\n";
    QTest::newRow("a file name") << QStringList{"countries.txt"} << false << 2 << ""
                                 << "quorvane : argument inattendu : « countries.txt »\n";
    QTest::newRow("an empty argument") << QStringList{""} << false << 2 << ""
                                       << "quorvane : argument inattendu : «  »\n";
    QTest::newRow("end of options") << QStringList{"--"} << false << 2 << ""
                                    << "quorvane : option inconnue : --\n";
    QTest::newRow("known then unknown") << QStringList{"--version", "x"} << false << 2 << ""
                                        << "quorvane : argument inattendu : « x »\n";
    // Qt's own options are not the game's: a player never needs them.
    QTest::newRow("a Qt option") << QStringList{"-platform", "offscreen"} << false << 2 << ""
                                 << "quorvane : option inconnue : -platform\n";
}

void CommandLineTest::argumentsAreAnsweredOrRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, startsGame);
    QFETCH(int, exitCode);
    QFETCH(QString, outStart);
    QFETCH(QString, errStart);

    const CommandLineAnswer answer = read_command_line(QStringList{"quorvane"} + arguments);
    QCOMPARE(answer.start_game, startsGame);
    QCOMPARE(answer.exit_code, exitCode);
    QVERIFY2(begins_with(answer.to_stdout, outStart), qPrintable(answer.to_stdout));
    QCOMPARE(answer.to_stdout.isEmpty(), outStart.isEmpty());
    QVERIFY2(begins_with(answer.to_stderr, errStart), qPrintable(answer.to_stderr));
    // A refusal shows the usage after its one line.
    QCOMPARE(answer.to_stderr.contains(usage_start), !errStart.isEmpty());
}

void CommandLineTest::programAnswersWithoutADisplay_data()
{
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
    QCOMPARE(run.err.isEmpty(), errStart.isEmpty());
    if (arguments.first().startsWith(QLatin1String("--h")) || arguments.first() == QLatin1String("-h")) {
        for (const char* option : {"--help", "--version"})
            QVERIFY(run.out.contains(QString::fromLatin1(option)));
    }
}

void CommandLineTest::programWithoutADisplaySaysSoInOneLine_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("platform");

    QTest::newRow("no display") << ""
                                << "";
    // A display number no server listens on, as after a session has ended.
    QTest::newRow("display without a server") << ":4093"
                                              << "";
    QTest::newRow("X11 asked for, no display") << ""
                                               << "xcb";
}

void CommandLineTest::programWithoutADisplaySaysSoInOneLine()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);

    QProcessEnvironment environment = without_display();
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    const ProgramRun run = run_program({}, environment);
    QCOMPARE(run.exit_code, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, no_display_message() + QLatin1Char('\n'));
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
    QVERIFY(script.waitForFinished(15000));
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);
    QCOMPARE(script.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(script.readAllStandardError()), no_display_message() + QLatin1Char('\n'));
    QCOMPARE(script.readAllStandardOutput(), QByteArray());
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
