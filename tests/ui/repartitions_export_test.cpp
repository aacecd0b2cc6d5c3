// SPDX-License-Identifier: MIT
// Tests of an export through the main window up to the Repartitions window.
#include "extended_math.h"
#include "game.h"
#include "game_program.h"
#include "main_window.h"
#include "modal_window_closer.h"
#include "repartitions_window.h"
#include "temporary_folder.h"
#include "sector_chart.h"
#include "text_panel_widget.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <fstream>
#include <sstream>

namespace {

std::string sample_countries()
{
    std::ifstream in(QUORVANE_SAMPLE_DATA, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A click on a control of the main window through the window system's queue, as a person
// makes it, so that a modal window can block it.
void click(QWidget& control)
{
    QWidget* window = control.window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control.mapTo(window, control.rect().center()));
}

void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

// "transmis.txt" as the export must have written it from the figures it kept.
std::string expected_breakdown_file(const quorvane::GameState& state)
{
    std::string text;
    for (int k = 1; k <= quorvane::sectors; ++k)
        text += quorvane::integer_text(quorvane::round_to_int64(state.sector_breakdown[k])) + "\r\n";
    return text;
}

sector_chart::Figures rounded_figures(const quorvane::GameState& state)
{
    sector_chart::Figures figures{};
    for (int k = 1; k <= quorvane::sectors; ++k)
        figures[static_cast<std::size_t>(k - 1)] = quorvane::round_to_int64(state.sector_breakdown[k]);
    return figures;
}

int longest_bar(const QStringList& lines)
{
    qsizetype longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest,
                           line.count(sector_chart::positive_bar_glyph) + line.count(sector_chart::negative_bar_glyph));
    return static_cast<int>(longest);
}

} // namespace

class RepartitionsExportTest : public QObject {
    Q_OBJECT
private slots:
    void exportShowsTheWindowModallyAndItsChart_data();
    void exportShowsTheWindowModallyAndItsChart();
    void secondExportOfTheOtherVariantShowsItsOwnChart_data();
    void secondExportOfTheOtherVariantShowsItsOwnChart();
    void windowIsMadeOnlyOnceTheMainWindowIsPaintedAndIdle();
};

void RepartitionsExportTest::exportShowsTheWindowModallyAndItsChart_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("weighted breakdown") << int(Qt::Key_P);
    QTest::newRow("ratio breakdown") << int(Qt::Key_R);
}

void RepartitionsExportTest::exportShowsTheWindowModallyAndItsChart()
{
    QFETCH(int, key);

    TemporaryFolder directory{"quorvane-test", TemporaryFolder::Current::yes};
    directory.write("countries.txt", sample_countries());
    quorvane::Game game;
    TForm2 Form2;
    TForm1 Form1(game, Form2);
    Form1.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form1));

    click(*Form1.Beginning);
    QVERIFY(Form1.Memo6->lines() != QStringList{QStringLiteral("Memo6")});
    Form1.N33->trigger(); // "France"
    QCOMPARE(game.state.country_mouse, 34);
    const QStringList memo5_before = Form1.Memo5->lines();

    bool modal = false;
    bool active = false;
    std::string file_while_open;
    QStringList memo5_while_open;
    QStringList chart;
    ModalWindowCloser closer(
        [&](QWidget& shown) {
            modal = QApplication::activeModalWidget() == &Form2 && shown.isVisible();
            active = QTest::qWaitFor([&] { return QApplication::activeWindow() == &Form2; });
            file_while_open = directory.read("transmis.txt");
            // The main window's buttons and shortcuts take no input while the window is open.
            click(*Form1.Button13);
            press(Form1, Qt::Key(key), Qt::ControlModifier);
            memo5_while_open = Form1.Memo5->lines();
            click(*Form2.Visualisation);
            chart = Form2.Memo1->lines();
        },
        &Form2);
    press(Form1, Qt::Key(key), Qt::ControlModifier);

    QCOMPARE(closer.displays_closed, 1);
    QVERIFY(modal);
    QVERIFY(active);
    QCOMPARE(file_while_open, expected_breakdown_file(game.state));
    QCOMPARE(std::count(file_while_open.begin(), file_while_open.end(), '\n'), 10);
    QCOMPARE(memo5_while_open, memo5_before);
    QVERIFY(Form2.isHidden());

    const QString name = QString::fromStdString(game.state.country_names[34]);
    QVERIFY(!name.isEmpty());
    QVERIFY(longest_bar(chart) > 0);
    const auto variant = key == Qt::Key_P ? quorvane::breakdown_variant::weighted_breakdown
                                          : quorvane::breakdown_variant::ratio_breakdown;
    QCOMPARE(chart, sector_chart::chart_lines(name, variant, rounded_figures(game.state), longest_bar(chart)));

    // Back to the main window, which takes the next click at once.
    QTRY_COMPARE(QApplication::activeWindow(), &Form1);
    click(*Form1.Button13);
    QVERIFY(Form1.Memo5->lines() != memo5_before);
    QCOMPARE(closer.displays_closed, 1);
}

void RepartitionsExportTest::secondExportOfTheOtherVariantShowsItsOwnChart_data()
{
    QTest::addColumn<QString>("note"); // typed by the player at the end of the first chart

    QTest::newRow("chart alone") << "";
    QTest::newRow("chart with a note") << " ma note";
}

// Ctrl+P, "Visualisation", a note, close, Ctrl+R, "Visualisation": the window opens on the ratio
// chart of the figures just written, the note kept, and keeps it at the press.
void RepartitionsExportTest::secondExportOfTheOtherVariantShowsItsOwnChart()
{
    QFETCH(QString, note);

    TemporaryFolder directory{"quorvane-test", TemporaryFolder::Current::yes};
    directory.write("countries.txt", sample_countries());
    // The program's own set-up, which makes the Repartitions window once the main window is shown.
    GameProgram program;
    quorvane::Game& game = program.game();
    TForm1& Form1 = program.main_window();
    Form1.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form1));
    click(*Form1.Beginning);
    Form1.N11->trigger(); // "Bresil"

    int displays = 0;
    QStringList first_chart;
    QStringList shown_at_second;
    QStringList second_chart;
    std::string second_file;
    QWindow* transient_parent = nullptr;
    ModalWindowCloser closer([&](QWidget& shown) {
        TForm2& Form2 = *program.repartitions().window();
        QCOMPARE(&shown, static_cast<QWidget*>(&Form2));
        transient_parent = Form2.windowHandle()->transientParent();
        ++displays;
        if (displays == 1) {
            click(*Form2.Visualisation);
            first_chart = Form2.Memo1->lines();
            Form2.Memo1->setFocus();
            Form2.Memo1->moveCursor(QTextCursor::End);
            QTest::keyClicks(Form2.Memo1, note);
            return;
        }
        shown_at_second = Form2.Memo1->lines();
        second_file = directory.read("transmis.txt");
        click(*Form2.Visualisation);
        second_chart = Form2.Memo1->lines();
    });
    press(Form1, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(displays, 1);
    QTRY_COMPARE(QApplication::activeWindow(), &Form1);
    press(Form1, Qt::Key_R, Qt::ControlModifier);

    QCOMPARE(displays, 2);
    QCOMPARE(transient_parent, Form1.windowHandle());
    // The chart of the first export is drawn again, at once, for the figures just written.
    QCOMPARE(second_file, expected_breakdown_file(game.state));
    const QString name = QString::fromStdString(game.state.country_names[18]);
    QStringList expected = sector_chart::chart_lines(name, quorvane::breakdown_variant::ratio_breakdown,
                                                     rounded_figures(game.state), longest_bar(shown_at_second));
    expected.last() += note;
    QCOMPARE(shown_at_second, expected);
    // "Visualisation" in the same display changes nothing: the chart shows these figures already.
    QCOMPARE(second_chart, shown_at_second);
    QVERIFY(second_chart != first_chart);
    QTRY_COMPARE(QApplication::activeWindow(), &Form1);
}

// Start-up pays for the main window only: the Repartitions window is made after its first paint,
// hidden, so that the first export finds it ready.
void RepartitionsExportTest::windowIsMadeOnlyOnceTheMainWindowIsPaintedAndIdle()
{
    GameProgram program;
    QCoreApplication::processEvents();
    QCOMPARE(program.repartitions().window(), nullptr);
    program.main_window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.main_window()));
    QTRY_VERIFY(program.repartitions().window() != nullptr);
    QVERIFY(!program.repartitions().window()->isVisible());
    QCOMPARE(program.repartitions().window()->parentWidget(), &program.main_window());
    // Readying it leaves the main window's controls drawn inside the main window's own native
    // window: a native Repartitions window would make its siblings native windows too.
    QTRY_VERIFY(program.repartitions().window()->testAttribute(Qt::WA_WState_Created));
    for (QWidget* control : program.main_window().findChildren<QWidget*>()) {
        if (control->isWindow())
            continue;
        QVERIFY2(!control->testAttribute(Qt::WA_NativeWindow) && control->internalWinId() == 0,
                 qPrintable(control->objectName() + " has a native window of its own"));
    }
}

QTEST_MAIN(RepartitionsExportTest)
#include "repartitions_export_test.moc"
