// SPDX-License-Identifier: MIT
// Tests of the Repartitions window: its controls, focus, chart and typed text.
#include "extended_math.h"
#include "game_error.h"
#include "game_state.h"
#include "messages.h"
#include "modal_window_closer.h"
#include "program_icon.h"
#include "repartitions_window.h"
#include "sector_chart.h"
#include "text_panel_widget.h"
#include "window_font.h"

#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace {

// The controls that Tab reaches, in the order it reaches them from the window.
QList<QWidget*> tab_chain(QWidget& window)
{
    // Qt keeps the focus chain as a ring that runs back to the window itself, so the walk ends
    // when it meets the window again. Widgets without the TabFocus bit, such as inner parts of a
    // scrolling panel, and disabled widgets are in the ring too and are skipped.
    QList<QWidget*> chain;
    for (QWidget* widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
            chain << widget;
    }
    return chain;
}

// A main window in miniature: one button that counts the clicks it takes. Clicks and keys go
// through the window system's queue, as a person's do, so that modality can block them.
struct StandInMainWindow {
    StandInMainWindow()
    {
        // The sizes matter to the clicks: the button fills 10,10 to 109,39, inside the 200 by 100
        // window, so its centre is a point of the window that a click can hit.
        window.resize(200, 100);
        button.setGeometry(10, 10, 100, 30);
        // The button must hold the window's focus, because press_space() addresses the window and
        // the key goes to whichever widget has the focus.
        button.setFocus();
        // The lambda holds a pointer to this object, so the object must stay where it was built.
        // The connection ends with the button, which is a member of the same object.
        QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
    }
    // The geometry of a direct child is in window coordinates, so its centre, 59,24, can be given
    // to the window as it is. A window has no windowHandle() until it is first shown or otherwise
    // made native, so show() comes before this call.
    void click_button() { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button.geometry().center()); }
    // A key click is a press and a release, and the button counts a click on the release of Space.
    // It needs the window shown, active and its button focused.
    void press_space() { QTest::keyClick(window.windowHandle(), Qt::Key_Space); }

    // Declared before the button, so it is built first and destroyed last. The button is a member
    // and not a heap object: it has to leave the window's list of children before the window
    // deletes those that remain.
    QWidget window;
    QPushButton button{QStringLiteral("Go"), &window};
    int clicks = 0;
};

// What the player types into a panel: at a line, at a column of it or (-1) at its end; "\n"
// in the text is Enter.
struct PanelEdit {
    int line = 0;
    int column = -1;
    QString text;
};
using PanelEdits = QList<PanelEdit>;

// Puts the cursor where each edit says and types its text as the player would.
void type_into(TextPanelWidget& panel, const PanelEdits& edits)
{
    // The keys below are sent to the panel itself, so they reach it even when its window is not
    // the active one.
    panel.setFocus();
    for (const PanelEdit& edit : edits) {
        // The block is looked up anew for each edit, since an Enter typed by the one before
        // renumbers the lines below it. The line has to exist in the panel.
        QTextCursor cursor(panel.document()->findBlockByNumber(edit.line));
        // The column is added to the line's position in the document and is not checked against
        // the line's length, so a column past the end would land in a later line.
        if (edit.column < 0)
            cursor.movePosition(QTextCursor::EndOfBlock);
        else
            cursor.setPosition(cursor.block().position() + edit.column);
        panel.setTextCursor(cursor);
        // "\nma note" splits into an empty piece and "ma note": nothing is typed, then Enter, then
        // the note. "ma note\n" gives the note, Enter and an empty piece, which pushes the rest of
        // the line down. An empty text gives one empty piece and types nothing.
        const QStringList pieces = edit.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // Enter goes between two pieces and not before the first, so there are as many Enters
            // as line breaks in the text.
            if (i > 0)
                QTest::keyClick(&panel, Qt::Key_Return);
            QTest::keyClicks(&panel, pieces[i]);
        }
    }
}

// `pattern` with each "{k}" replaced by line k of `chart`.
QStringList filled_in(const QStringList& pattern, const QStringList& chart)
{
    // Each pattern line is taken by value, so the pattern can be filled in again with another
    // chart.
    QStringList lines;
    for (QString line : pattern) {
        // The closing brace is part of what is searched for, so "{1}" does not match inside
        // "{10}". A number the chart has no line for stays in the text as written and makes the
        // comparison that follows fail.
        for (qsizetype k = chart.size() - 1; k >= 0; --k)
            line.replace(QStringLiteral("{%1}").arg(k), chart[k]);
        lines << line;
    }
    return lines;
}

// QIcon has no comparison of its own, so two icons are compared by the pixels they give at one
// fixed size.
QImage icon_image(const QIcon& icon) { return icon.pixmap(QSize(32, 32)).toImage(); }

// The number of screen lines a panel line takes once laid out.
int screen_lines(TextPanelWidget& panel, const QTextBlock& block)
{
    // A plain text document lays its lines out only when they are needed. Without
    // ensureBlockLayout() the line count could be that of a line not laid out yet, or not laid out
    // again since its text changed.
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(panel.document()->documentLayout());
    layout->ensureBlockLayout(block);
    return block.layout()->lineCount();
}

// What a shown chart looks like on the screen: its lines, how many screen lines each takes,
// where its numbers, figures and bars begin and end, and its longest bar.
struct ChartMeasures {
    QStringList lines;
    // The first list has an entry for each panel line, heading included. The two lists of ends
    // leave the heading out, and the bar starts have entries only for lines with a bar, so index k
    // does not mean the same line in all four.
    QList<int> screen_lines_per_line, number_ends, figure_ends, bar_starts;
    int longest_bar = 0;
    // Stays 0 when no line of the chart has a bar.
    int longest_screen_lines_with_two_more = 0; // the longest bar's line with two glyphs more
};

// Where the figure and bar of one line of figures begin and end on the screen.
void measure_figure_line(const QTextBlock& block, ChartMeasures& chart)
{
    // The line is read as a tab, the number, a tab, the figure and, where there is a bar, a tab
    // and the bar. In "\t1\t2\t" followed by a bar, the search from position 1 passes the leading
    // tab and finds the tabs at 2 and 4; the bar starts at 5.
    const QString text = block.text();
    const QTextLine line = block.layout()->lineAt(0);
    const qsizetype figure_tab = text.indexOf(QLatin1Char('\t'), 1);
    const qsizetype bar_tab = text.indexOf(QLatin1Char('\t'), figure_tab + 1);
    // The left edge of the tab after the number is where the number ends. Edges are rounded to
    // whole pixels so that they can be compared for equality.
    chart.number_ends << qRound(line.cursorToX(static_cast<int>(figure_tab)));
    // Without a third tab the figure runs to the end of the text. The line then adds an end to the
    // list of figures but no start to the list of bars.
    chart.figure_ends << qRound(line.cursorToX(static_cast<int>(bar_tab < 0 ? text.size() : bar_tab)));
    if (bar_tab >= 0)
        chart.bar_starts << qRound(line.cursorToX(static_cast<int>(bar_tab + 1)));
}

// Presses the button and measures what it draws. It has to run while the window is displayed, and
// it leaves two extra glyphs in the panel, so the panel's text is of no use to the caller
// afterwards; the returned lines are copied before that.
ChartMeasures measure_chart(TForm2& shown)
{
    ChartMeasures chart;
    QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
    chart.lines = shown.Memo1->lines();
    QTextBlock longest;
    for (QTextBlock block = shown.Memo1->document()->firstBlock(); block.isValid(); block = block.next()) {
        // This also lays the block out, which the measuring of the figure line below depends on.
        chart.screen_lines_per_line << screen_lines(*shown.Memo1, block);
        if (block.blockNumber() > 0)
            measure_figure_line(block, chart);
        // Glyphs of both signs are counted together, so a long negative bar can be the longest as
        // well as a positive one.
        const int bar = static_cast<int>(block.text().count(sector_chart::positive_bar_glyph) +
                                         block.text().count(sector_chart::negative_bar_glyph));
        // Strictly greater, so the first of several equal bars is kept, and a line without a bar
        // is never taken as the longest.
        if (bar > chart.longest_bar) {
            chart.longest_bar = bar;
            longest = block;
        }
    }
    // With no bar drawn there is no line to lengthen, and the last measure keeps its 0.
    if (!longest.isValid())
        return chart;
    // The bars are as long as the panel allows: two glyphs more and the line would wrap.
    QTextCursor cursor(longest);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QString(2, sector_chart::positive_bar_glyph));
    // The insertion changed the block, so it is laid out again before its screen lines are
    // counted.
    chart.longest_screen_lines_with_two_more = screen_lines(*shown.Memo1, longest);
    return chart;
}

} // namespace

// Lets a list of edits be a column of test data, which QTest carries by its registered type. The
// macro specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(PanelEdits)

class RepartitionsWindowTest : public QObject {
    Q_OBJECT
private slots:
    // QTest runs these slots in the order of their declaration. A slot whose name ends in "_data"
    // is not a test: it fills the rows, and the test of the same name then runs once for each row.
    void controlsStandAtTheirPlaces_data();
    void controlsStandAtTheirPlaces();
    void windowHasTheLayoutsProperties();
    void modalDisplayBlocksTheOtherWindowsUntilClosed();
    void neitherControlClosesTheWindow();
    void twoDisplaysInARowKeepThePanelText();
    void refusedDisplayShowsNothing_data();
    void refusedDisplayShowsNothing();
    void displayDuringADisplayIsRefused();
    void beforeAnyExportThereIsNothingToShow();
    void chartShowsTheRoundedFiguresOfTheLastExport();
    void chartHeadingNamesTheSelectedCountry_data();
    void chartHeadingNamesTheSelectedCountry();
    void nextExportReplacesEveryChartKeepingTypedText_data();
    void nextExportReplacesEveryChartKeepingTypedText();
    void secondPressKeepsTypedText_data();
    void secondPressKeepsTypedText();
    void pressRestoresTheChartsOwnLinesAndUndoTakesItBack();
    void firstPressKeepsTypedTextAndUndoTakesItBack_data();
    void firstPressKeepsTypedTextAndUndoTakesItBack();
    void chartOfAnotherLengthTakesTheOldOnesPlace_data();
    void chartOfAnotherLengthTakesTheOldOnesPlace();
    void everyChartInThePanelIsReplaced();
    void textDroppedNextToAChartStays();
    void belongsToItsOwnerWindow();
    void figuresThatCannotBeRoundedAreNotDrawn_data();
    void figuresThatCannotBeRoundedAreNotDrawn();

private:
    // Shows the window modally for an export, runs `during` inside the display and closes it.
    static void display(TForm2& form, const std::function<void(TForm2&)>& during, const ExportShown& shown = {})
    {
        // The closer is set up before show_export(), which returns only once the display has
        // ended, so whatever has to happen during the display goes through it. A failed QVERIFY or
        // QCOMPARE leaves only the function it stands in, so the callbacks in these tests store
        // what they see in local variables, and the checks follow after the display.
        ModalWindowCloser closer([&](QWidget&) { during(form); }, &form);
        form.show_export(shown);
        // Exactly one display was opened and closed. A failure here marks the test as failed but
        // returns to the calling test, which goes on.
        QCOMPARE(closer.displays_closed, 1);
    }
    // What the panel holds when the window comes up for `shown`, then once "Visualisation" has
    // drawn again, and the chart of `shown` alone, as a fresh window draws it.
    struct Redrawn {
        // Taken before any press, so it shows what the new export alone did to the text left from
        // the display before.
        QStringList at_show;
        QStringList after_click;
        QStringList chart;
    };
    static Redrawn display_and_redraw(TForm2& form, const ExportShown& shown)
    {
        // The form may have been displayed before and keeps its panel text, while the reference
        // chart comes from a second window, so nothing typed into the form can get into it.
        Redrawn seen;
        display(
            form,
            [&](TForm2& window) {
                // The order counts: the press can change the panel, so the text at the opening is
                // read first.
                seen.at_show = window.Memo1->lines();
                QTest::mouseClick(window.Visualisation, Qt::LeftButton);
                seen.after_click = window.Memo1->lines();
            },
            shown);
        seen.chart = chart_alone(shown);
        return seen;
    }
    // The chart "Visualisation" draws for `shown` in a window of its own.
    static QStringList chart_alone(const ExportShown& shown)
    {
        // The panel of a new window holds just its own name, and the first press puts the chart in
        // its place, so the panel's lines are then the chart and nothing else.
        TForm2 fresh;
        QStringList chart;
        display(
            fresh,
            [&](TForm2& window) {
                QTest::mouseClick(window.Visualisation, Qt::LeftButton);
                chart = window.Memo1->lines();
            },
            shown);
        return chart;
    }
};

void RepartitionsWindowTest::controlsStandAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tabOrder");

    // The last value is the place in the tab order counted from 0: the button comes first and the
    // panel second.
    QTest::newRow("Visualisation") << "Visualisation" << QRect(96, 8, 249, 25) << "Visualisation" << 0;
    QTest::newRow("Memo1") << "Memo1" << QRect(24, 40, 377, 225) << "Memo1" << 1;
}

void RepartitionsWindowTest::controlsStandAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, tabOrder);

    TForm2 form;
    auto* control = form.findChild<QWidget*>(name);
    // The next lines use the pointer, so a control that cannot be found by its name has to end the
    // test here.
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->font(), game_font(11));
    // One test body serves both kinds of control: what is not a button has to be the text panel.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->isDefault());
    } else {
        auto* panel = qobject_cast<TextPanelWidget*>(control);
        QVERIFY(panel != nullptr);
        // Before anything is drawn the panel's one line is its own name. The first press later
        // recognises that untouched name and puts the chart in its place.
        QCOMPARE(panel->lines(), QStringList{text});
    }
    // A control that Tab does not reach gives -1 here, which matches neither row. The size check
    // then shows that Tab reaches nothing beyond the two controls.
    QCOMPARE(tab_chain(form).indexOf(control), tabOrder);
    QCOMPARE(tab_chain(form).size(), 2);
}

void RepartitionsWindowTest::windowHasTheLayoutsProperties()
{
    TForm2 form;
    // The public pointers and the named children must be the same objects, since some tests use
    // the one way to reach them and some the other.
    QCOMPARE(form.Visualisation, form.findChild<QPushButton*>(QStringLiteral("Visualisation")));
    QCOMPARE(form.Memo1, form.findChild<TextPanelWidget*>(QStringLiteral("Memo1")));
    QVERIFY(form.isWindow());
    QCOMPARE(form.windowTitle(), QStringLiteral("Repartitions"));
    QCOMPARE(form.size(), QSize(419, 262));
    QCOMPARE(form.font(), game_font(11));
    QCOMPARE(icon_image(form.windowIcon()), icon_image(program_icon()));
    QVERIFY(form.autoFillBackground());
    // The background is the colour of a button face, as the palette gives it, and not a fixed
    // colour.
    QCOMPARE(form.palette().color(form.backgroundRole()), form.palette().color(QPalette::Button));
    QVERIFY(form.findChildren<QMenuBar*>().isEmpty());
    QCOMPARE(form.windowModality(), Qt::ApplicationModal);
    // Sizeable, with the minimise and maximise boxes, placed by the window manager, hidden
    // rather than destroyed on close.
    QVERIFY(form.minimumSize() != form.maximumSize());
    QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Qt sets this attribute once a window has been given a position explicitly; while it is unset
    // the window manager is free to place the window.
    QVERIFY(!form.testAttribute(Qt::WA_Moved));
    // The window is displayed again after it closes and keeps its panel text between displays.
    // Here it also lives on the stack, where a deletion on close would be an error.
    QVERIFY(!form.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!form.isVisible());
}

void RepartitionsWindowTest::modalDisplayBlocksTheOtherWindowsUntilClosed()
{
    StandInMainWindow main;
    main.window.show();
    main.window.activateWindow();
    // The main window must really be active first, or its becoming active again after the display
    // would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&main.window));

    TForm2 form;
    bool modal = false;
    bool active = false;
    bool focused_on_button = false;
    // Starts at -1 so that a callback that never ran cannot pass for one that counted no clicks.
    int clicks_while_open = -1;
    display(form, [&](TForm2& shown) {
        modal = QApplication::activeModalWidget() == &shown && shown.isVisible();
        // Activation arrives through the event loop, so this waits for it. It comes before the
        // focus check because QApplication::focusWidget() answers for the active window.
        active = QTest::qWaitFor([&] { return QApplication::activeWindow() == &shown; });
        focused_on_button = QApplication::focusWidget() == shown.Visualisation;
        // Both ways to press the main window's button are tried while the modal window is up, and
        // the count is read before the display ends.
        main.click_button();
        main.press_space();
        clicks_while_open = main.clicks;
    });

    QVERIFY(modal);
    QVERIFY(active);
    QVERIFY(focused_on_button);
    QCOMPARE(clicks_while_open, 0);
    QVERIFY(form.isHidden());
    // The window system gives the activation back some time after the modal window is hidden, so
    // the comparison is repeated until it holds or times out.
    QTRY_COMPARE(QApplication::activeWindow(), &main.window);
    // The same click that was blocked now counts, which shows that it was the modality and not a
    // badly aimed click that kept the count at 0.
    main.click_button();
    QCOMPARE(main.clicks, 1);
    // Space works again only if the main window is active and its button has kept the focus
    // through the display.
    main.press_space();
    QCOMPARE(main.clicks, 2);
}

void RepartitionsWindowTest::neitherControlClosesTheWindow()
{
    TForm2 form;
    QStringList after_space;
    QStringList after_enter;
    QWidget* focus_after_tab = nullptr;
    QWidget* focus_after_two_tabs = nullptr;
    bool still_open = false;
    bool active = false;
    display(form, [&](TForm2& shown) {
        // The Tab steps below read the application's focus widget, which needs this window to be
        // the active one.
        active = QTest::qWaitFor([&] { return QApplication::activeWindow() == &shown; });
        QTest::keyClick(shown.Visualisation, Qt::Key_Space);
        after_space = shown.Memo1->lines();
        // The panel is emptied so that the chart seen after Enter must have been drawn by Enter
        // and cannot be left over from Space.
        shown.Memo1->clear();
        QTest::keyClick(shown.Visualisation, Qt::Key_Return);
        after_enter = shown.Memo1->lines();
        QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
        QTest::keyClick(&shown, Qt::Key_Escape);
        // The mouse click has left the focus on the button, so Tab moves on to the panel. The
        // second Tab goes to the panel itself and has to leave it, not type a tab character into
        // it.
        QTest::keyClick(&shown, Qt::Key_Tab);
        focus_after_tab = QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focus_after_two_tabs = QApplication::focusWidget();
        // Lets the event loop run for a moment, so that a close queued by one of the keys would
        // have taken effect before the window's visibility is read.
        QTest::qWait(20);
        still_open = shown.isVisible();
    });

    QVERIFY(active);
    QVERIFY(still_open);
    // Space and Enter on the focused button run VisualisationClick: the chart replaces "Memo1".
    QCOMPARE(after_space.size(), 11);
    // Both charts have the heading and ten lines of figures. Equal lists also show that the
    // emptied panel left no blank line beside the chart.
    QCOMPARE(after_enter, after_space);
    QCOMPARE(focus_after_tab, form.Memo1);
    QCOMPARE(focus_after_two_tabs, form.Visualisation);
}

void RepartitionsWindowTest::twoDisplaysInARowKeepThePanelText()
{
    StandInMainWindow main;
    main.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&main.window));

    TForm2 form;
    int displays = 0;
    QStringList seen_at_second;
    // One closer serves both displays, so its callback runs twice and the counter tells the two
    // runs apart.
    ModalWindowCloser closer(
        [&](QWidget& shown) {
            ++displays;
            // Tried in each of the two displays; the count of 0 further down shows that the second
            // one blocks the main window just as the first does.
            main.click_button();
            auto& panel = *shown.findChild<TextPanelWidget*>(QStringLiteral("Memo1"));
            if (displays == 1) {
                panel.setFocus();
                // The cursor goes to the end first, so that the typed text follows the name and
                // gives "Memo1 ajout".
                panel.moveCursor(QTextCursor::End);
                QTest::keyClicks(&panel, QStringLiteral(" ajout"));
            } else {
                seen_at_second = panel.lines();
            }
        },
        &form);
    form.show_export({});
    QVERIFY(form.isHidden());
    form.show_export({});

    QCOMPARE(closer.displays_closed, 2);
    // No chart appears at the second display: an export by itself draws nothing into a panel where
    // "Visualisation" has not been pressed.
    QCOMPARE(seen_at_second, QStringList{QStringLiteral("Memo1 ajout")});
    QCOMPARE(main.clicks, 0);
    QTRY_COMPARE(QApplication::activeWindow(), &main.window);
    main.click_button();
    QCOMPARE(main.clicks, 1);
    main.press_space();
    QCOMPARE(main.clicks, 2);
}

void RepartitionsWindowTest::refusedDisplayShowsNothing_data()
{
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("disabled");

    // Both rows expect the same message, although in the first the window is on the screen and in
    // the second it is hidden and disabled.
    QTest::newRow("already visible") << true << false;
    QTest::newRow("takes no input") << false << true;
}

void RepartitionsWindowTest::refusedDisplayShowsNothing()
{
    QFETCH(bool, shownBefore);
    QFETCH(bool, disabled);

    TForm2 form;
    if (shownBefore)
        form.show();
    form.setEnabled(!disabled);

    // Should a display start anyway, the closer ends it and the count shows it.
    ModalWindowCloser closer({}, &form);
    // Stays empty when nothing is thrown, and the comparison with the expected message then fails.
    QString message;
    try {
        form.show_export({});
    } catch (const quorvane::GameError& failure) {
        message = QString::fromUtf8(failure.what());
    }
    // The message is passed with its length, so the conversion does not depend on a terminating
    // zero.
    QCOMPARE(message, QString::fromUtf8(quorvane::messages::modal_window_visible.data(),
                                        static_cast<qsizetype>(quorvane::messages::modal_window_visible.size())));
    QCOMPARE(closer.displays_closed, 0);
    // The refusal leaves the window as it was: on the screen in the first row, hidden in the
    // second.
    QCOMPARE(form.isVisible(), shownBefore);
    // A refused display is no export: there is still nothing to draw.
    form.VisualisationClick();
    // The handler was called directly because a disabled window would ignore a mouse click on its
    // button. The line it leaves is the one for no export, so the refused call stored no figures
    // either.
    QCOMPARE(form.Memo1->lines(), QStringList{sector_chart::nothing_to_show_line()});
}

void RepartitionsWindowTest::displayDuringADisplayIsRefused()
{
    TForm2 form;
    QString message;
    bool still_the_modal_window = false;
    display(form, [&](TForm2& shown) {
        // Caught inside the callback, because an exception must not travel out through Qt's event
        // loop, in which the callback runs.
        try {
            shown.show_export({});
        } catch (const quorvane::GameError& failure) {
            message = QString::fromUtf8(failure.what());
        }
        // The refused inner call must leave the outer display as it was, still modal and visible;
        // display() then checks that exactly one display was closed.
        still_the_modal_window = QApplication::activeModalWidget() == &shown && shown.isVisible();
    });
    QCOMPARE(message.toStdString(), std::string(quorvane::messages::modal_window_visible));
    QVERIFY(still_the_modal_window);
    QVERIFY(form.isHidden());
}

void RepartitionsWindowTest::beforeAnyExportThereIsNothingToShow()
{
    TForm2 form;
    // The window is shown here without an export, so it is made non-modal and opened with a plain
    // show().
    form.setWindowModality(Qt::NonModal);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Visualisation, Qt::LeftButton);
    QCOMPARE(form.Memo1->lines(), QStringList{sector_chart::nothing_to_show_line()});
}

void RepartitionsWindowTest::chartShowsTheRoundedFiguresOfTheLastExport()
{
    // The figures mix halves of both signs, zero, a value that rounds to zero and large values of
    // both signs. They become 2, -4, 0, 1234567, -90, 7, 0, -1234567, 16 and 600000.
    const ExportShown shown_export{QStringLiteral("France"),
                                   {2.5, -3.5, 0.0, 1234567.4, -89.5, 7.0, 0.49, -1234567.0, 15.5, 600000.0},
                                   quorvane::breakdown_variant::ratio_breakdown};
    TForm2 form;
    ChartMeasures chart;
    display(
        form, [&](TForm2& shown) { chart = measure_chart(shown); }, shown_export);
    const QStringList& lines = chart.lines;

    sector_chart::Figures rounded{};
    for (std::size_t k = 0; k < rounded.size(); ++k)
        rounded[k] = quorvane::round_to_int64(shown_export.figures[k]);
    // The measured longest bar is handed to chart_lines(), so this comparison covers the text and
    // the proportions of the bars; whether that length fits the panel is checked at the end.
    QCOMPARE(lines, sector_chart::chart_lines(QStringLiteral("France"), quorvane::breakdown_variant::ratio_breakdown,
                                              rounded, chart.longest_bar));
    // Halves go to the even neighbour, as in "transmis.txt".
    QCOMPARE(lines[1].section(QLatin1Char('\t'), 2, 2), QStringLiteral("2"));
    // Field 0 is the empty text before the leading tab, field 1 the number and field 2 the figure.
    // -3.5 lies between -3 and -4 and goes to the even -4, as 2.5 goes to 2.
    QCOMPARE(lines[2].section(QLatin1Char('\t'), 2, 2), QStringLiteral("-4"));
    // Numbers and figures end on one edge, and every bar starts at one place.
    QCOMPARE(chart.number_ends.size(), 10);
    // A count of ten values equal to the first means that all ten lines end at the same pixel.
    QCOMPARE(std::count(chart.number_ends.begin(), chart.number_ends.end(), chart.number_ends.first()), 10);
    QCOMPARE(std::count(chart.figure_ends.begin(), chart.figure_ends.end(), chart.figure_ends.first()), 10);
    // Two of the ten figures round to 0, namely 0.0 and 0.49. The other eight need a bar column,
    // even 7 beside 1234567.
    QVERIFY(chart.bar_starts.size() >= 8);
    QCOMPARE(std::count(chart.bar_starts.begin(), chart.bar_starts.end(), chart.bar_starts.first()),
             chart.bar_starts.size());
    QVERIFY(chart.figure_ends.first() < chart.bar_starts.first());
    // The heading and the ten lines of figures take one screen line each, so nothing wraps at the
    // panel's width.
    QCOMPARE(chart.screen_lines_per_line, QList<int>(11, 1));
    // With two glyphs more the longest line wraps onto a second screen line. Together with the
    // check above this holds the bar length close to the widest that fits.
    QCOMPARE(chart.longest_screen_lines_with_two_more, 2);
    QVERIFY(chart.longest_bar >= 10);
}

void RepartitionsWindowTest::chartHeadingNamesTheSelectedCountry_data()
{
    QTest::addColumn<int>("countryMouse");
    QTest::addColumn<QString>("givenName");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("heading");

    // The name is built from the table's own entry, so the expected heading follows the table if
    // its text changes.
    const QString table_name = QString::fromUtf8(quorvane::country_table[18].data(),
                                                 static_cast<qsizetype>(quorvane::country_table[18].size()));
    using quorvane::breakdown_variant;
    constexpr auto weighted = breakdown_variant::weighted_breakdown;
    constexpr auto ratio = breakdown_variant::ratio_breakdown;
    // The variant travels as an int, a type QTest can already carry, and the test casts it back.
    QTest::newRow("name of the game") << 18 << "Brasil" << int(weighted)
                                      << sector_chart::heading_line(QStringLiteral("Brasil"), weighted);
    QTest::newRow("ratio export") << 18 << "Brasil" << int(ratio)
                                  << sector_chart::heading_line(QStringLiteral("Brasil"), ratio);
    // An empty name with a valid index falls back on the name in the country table.
    QTest::newRow("names not filled yet") << 18 << "" << int(ratio) << sector_chart::heading_line(table_name, ratio);
    // In this row and the next two the index names no country: 0, one past the end and a negative
    // one. The heading then has an empty name, and the table must not be read at that index.
    QTest::newRow("no country") << 0 << "" << int(weighted) << sector_chart::heading_line(QString(), weighted);
    QTest::newRow("past the last country")
        << 51 << "" << int(weighted) << sector_chart::heading_line(QString(), weighted);
    QTest::newRow("negative index") << -7 << "" << int(ratio) << sector_chart::heading_line(QString(), ratio);
}

void RepartitionsWindowTest::chartHeadingNamesTheSelectedCountry()
{
    QFETCH(int, countryMouse);
    QFETCH(QString, givenName);
    QFETCH(int, variant);
    QFETCH(QString, heading);

    // What an export hands over: the selected country as the game names it.
    quorvane::BreakdownExport exported;
    exported.country = countryMouse;
    exported.country_name = givenName.toStdString();
    exported.figures[1] = 10;
    exported.variant = static_cast<quorvane::breakdown_variant>(variant);
    // The export goes through exported_figures(), so the choice between the given name, the
    // table's name and no name is tested together with the drawing.
    const QStringList lines = chart_alone(exported_figures(exported));
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.first(), heading);
}

void RepartitionsWindowTest::figuresThatCannotBeRoundedAreNotDrawn_data()
{
    QTest::addColumn<double>("figure");

    // A 64-bit integer ends near 9.22e18 on either side of zero, so 1e300 and -1e19 are finite but
    // out of range, while the next two rows are not finite at all.
    QTest::newRow("too large") << 1e300;
    QTest::newRow("too negative") << -1e19;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
}

void RepartitionsWindowTest::figuresThatCannotBeRoundedAreNotDrawn()
{
    QFETCH(double, figure);

    ExportShown shown_export;
    shown_export.country_name = QStringLiteral("Nigeria");
    shown_export.figures.fill(5);
    // A single bad figure among nine good ones is enough: the panel gets the one-line message and
    // no part of a chart.
    shown_export.figures[6] = figure;
    QCOMPARE(chart_alone(shown_export), QStringList{sector_chart::unreadable_figures_line()});
}

void RepartitionsWindowTest::nextExportReplacesEveryChartKeepingTypedText_data()
{
    // False means that "Visualisation" is not pressed in the first display, so the panel holds no
    // chart when the second export arrives.
    QTest::addColumn<bool>("clickFirst");
    QTest::addColumn<PanelEdits>("edits");
    // The panel at the second display: "{k}" stands for line k of the second export's chart.
    QTest::addColumn<QStringList>("expected");

    const QStringList chart{"{0}", "{1}", "{2}", "{3}", "{4}", "{5}", "{6}", "{7}", "{8}", "{9}", "{10}"};
    // The two helpers start from the untouched chart: this one changes a line and keeps eleven,
    // the next one adds a line and gives twelve.
    const auto with = [&](qsizetype at, const QString& line) {
        QStringList lines = chart;
        lines[at] = line;
        return lines;
    };
    const auto inserted = [&](qsizetype at, const QString& line) {
        QStringList lines = chart;
        lines.insert(at, line);
        return lines;
    };

    QTest::newRow("chart untouched") << true << PanelEdits{} << chart;
    QTest::newRow("after the chart, on its last line")
        << true << PanelEdits{{10, -1, " ma note"}} << with(10, "{10} ma note");
    QTest::newRow("after the chart, on a line of its own")
        << true << PanelEdits{{10, -1, "\nma note"}} << inserted(11, "ma note");
    // The note and an Enter typed at the very start push the chart down by one line, so the chart
    // has to be found where it now stands and not at the top of the panel.
    QTest::newRow("before the chart") << true << PanelEdits{{0, 0, "ma note\n"}} << inserted(0, "ma note");
    QTest::newRow("inside, at the end of a sector line")
        << true << PanelEdits{{3, -1, " ma note"}} << with(3, "{3} ma note");
    QTest::newRow("inside, at the start of a sector line")
        << true << PanelEdits{{4, 0, "ma note "}} << with(4, "ma note {4}");
    QTest::newRow("inside, on a line of its own") << true << PanelEdits{{5, -1, "\nma note"}} << inserted(6, "ma note");
    QTest::newRow("inside, within a line's figures") << true << PanelEdits{{2, 1, "x"}} << with(2, "{2}x");
    QTest::newRow("before and inside at once") << true << PanelEdits{{0, 0, "avant\n"}, {5, -1, " dedans"}} << [&] {
        QStringList lines = inserted(0, "avant");
        lines[5] = "{4} dedans";
        return lines;
    }();
    // Without a press in the first display there is no chart to replace, and the second export
    // must leave the panel's text alone.
    QTest::newRow("panel name") << false << PanelEdits{} << QStringList{"Memo1"};
    QTest::newRow("name typed into") << false << PanelEdits{{0, -1, " note"}} << QStringList{"Memo1 note"};
}

// A weighted export drawn and written around, then a ratio export: the window must not open on
// the weighted chart, and must not lose what the player wrote.
void RepartitionsWindowTest::nextExportReplacesEveryChartKeepingTypedText()
{
    QFETCH(bool, clickFirst);
    QFETCH(PanelEdits, edits);
    QFETCH(QStringList, expected);

    const ExportShown weighted{QStringLiteral("France"),
                               {90, 80, 70, 60, 50, 40, 30, 20, 10, 5},
                               quorvane::breakdown_variant::weighted_breakdown};
    // The figures, their proportions and the variant all differ from the first export, so a chart
    // left over from it could not pass for the new one.
    const ExportShown ratio{
        QStringLiteral("France"), {1, 2, 3, 4, 5, 6, 7, 8, 900, 10}, quorvane::breakdown_variant::ratio_breakdown};
    TForm2 form;
    display(
        form,
        [&](TForm2& shown) {
            if (clickFirst)
                QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
            type_into(*shown.Memo1, edits);
        },
        weighted);
    // The same form is displayed a second time, with the text of the first display still in its
    // panel.
    const auto [shown_at_second, after_click, ratio_chart] = display_and_redraw(form, ratio);

    // The reference chart is checked on its own first: if it were only a one-line message, the
    // comparisons below would be made against the wrong text.
    QCOMPARE(ratio_chart.size(), 11);
    QCOMPARE(ratio_chart.first(), sector_chart::heading_line(QStringLiteral("France"), ratio.variant));
    QCOMPARE(shown_at_second, filled_in(expected, ratio_chart));
    // Where the chart already shows this export a press changes nothing; else the chart takes
    // the untouched name's place, or goes below what the player typed.
    const QStringList after_press = clickFirst                                ? shown_at_second
                                    : shown_at_second == QStringList{"Memo1"} ? ratio_chart
                                                                              : shown_at_second + ratio_chart;
    // With "Memo1 note" typed and no chart drawn, the panel opens with that one line and the press
    // adds the eleven chart lines below it, twelve in all. The bare "Memo1" is replaced and gives
    // eleven.
    QCOMPARE(after_click, after_press);
}

void RepartitionsWindowTest::secondPressKeepsTypedText_data()
{
    QTest::addColumn<PanelEdits>("edits");

    QTest::newRow("after the chart, on its last line") << PanelEdits{{10, -1, " ma note"}};
    QTest::newRow("after the chart, on a line of its own") << PanelEdits{{10, -1, "\nma note"}};
    QTest::newRow("before the chart") << PanelEdits{{0, 0, "ma note\n"}};
    QTest::newRow("inside, at the start of a sector line") << PanelEdits{{4, 0, "ma note "}};
    QTest::newRow("inside, on a line of its own") << PanelEdits{{5, -1, "\nma note"}};
    QTest::newRow("inside, within a line's figures") << PanelEdits{{2, 1, "x"}};
}

// A second press in the same display, the chart standing as drawn: nothing changes, and nothing
// comes between the player's typing and Ctrl+Z.
void RepartitionsWindowTest::secondPressKeepsTypedText()
{
    QFETCH(PanelEdits, edits);

    const ExportShown shown_export{
        QStringLiteral("Perou"), {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, quorvane::breakdown_variant::weighted_breakdown};
    TForm2 form;
    QStringList typed;
    QStringList after_second_press;
    int undo_steps_before = 0;
    int undo_steps_after = 0;
    display(
        form,
        [&](TForm2& shown) {
            QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
            type_into(*shown.Memo1, edits);
            typed = shown.Memo1->lines();
            // The text alone would not show a chart removed and put back the same. Such a press
            // would add undo steps, so their number is compared as well.
            undo_steps_before = shown.Memo1->document()->availableUndoSteps();
            QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
            after_second_press = shown.Memo1->lines();
            undo_steps_after = shown.Memo1->document()->availableUndoSteps();
        },
        shown_export);

    // Makes sure that the typing reached the panel; otherwise the comparisons after it would hold
    // without testing anything. The text is trimmed because its line breaks and outer spaces need
    // not stand together with it.
    QVERIFY2(typed.join(QLatin1Char('\n')).contains(edits.first().text.trimmed()), qPrintable(typed.join('|')));
    QCOMPARE(after_second_press, typed);
    QCOMPARE(undo_steps_after, undo_steps_before);
}

// The player cut into the chart's figures and wrote a note: a press draws the chart's lines
// whole again and keeps the note, and Ctrl+Z takes the press back whole.
void RepartitionsWindowTest::pressRestoresTheChartsOwnLinesAndUndoTakesItBack()
{
    const ExportShown shown_export{
        QStringLiteral("Inde"), {12, 34, 56, 78, 90, 21, 43, 65, 87, 9}, quorvane::breakdown_variant::ratio_breakdown};
    TForm2 form;
    QStringList chart;
    QStringList cut;
    QStringList pressed;
    QStringList undone;
    display(
        form,
        [&](TForm2& shown) {
            TextPanelWidget& panel = *shown.Memo1;
            QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
            chart = panel.lines();
            type_into(panel, {{5, -1, " ma note"}});
            QTextCursor cursor(panel.document()->findBlockByNumber(3));
            // The cursor stands after the line's first character, and the two Delete presses take
            // the next two characters, which belong to the chart.
            cursor.setPosition(cursor.block().position() + 1);
            panel.setTextCursor(cursor);
            QTest::keyClick(&panel, Qt::Key_Delete);
            QTest::keyClick(&panel, Qt::Key_Delete);
            cut = panel.lines();
            QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
            pressed = panel.lines();
            // One Ctrl+Z has to be enough, so everything the press changes must form a single undo
            // step.
            QTest::keyClick(&panel, Qt::Key_Z, Qt::ControlModifier);
            undone = panel.lines();
        },
        shown_export);

    QCOMPARE(chart.size(), 11);
    // Shows that the two Delete presses really cut the line; without that there would be nothing
    // for the press to restore.
    QCOMPARE(cut[3].size(), chart[3].size() - 2);
    QStringList with_note = chart;
    with_note[5] += QStringLiteral(" ma note");
    QCOMPARE(pressed, with_note);
    // The undo goes back to the cut line with the note in place. It takes back the press and none
    // of the player's own edits before it.
    QCOMPARE(undone, cut);
}

void RepartitionsWindowTest::firstPressKeepsTypedTextAndUndoTakesItBack_data()
{
    QTest::addColumn<PanelEdits>("edits");
    // The panel after the press: "{k}" stands for line k of the chart.
    QTest::addColumn<QStringList>("expected");

    const QStringList chart{"{0}", "{1}", "{2}", "{3}", "{4}", "{5}", "{6}", "{7}", "{8}", "{9}", "{10}"};
    QTest::newRow("panel name") << PanelEdits{} << chart;
    QTest::newRow("name typed into") << PanelEdits{{0, -1, " note"}} << QStringList{"Memo1 note"} + chart;
    // The name itself is unchanged here, but it is no longer alone in the panel, so it counts as
    // text to keep and the chart goes below both lines.
    QTest::newRow("a note below the name")
        << PanelEdits{{0, -1, "\nma note"}} << QStringList{"Memo1", "ma note"} + chart;
    QTest::newRow("a note above the name")
        << PanelEdits{{0, 0, "ma note\n"}} << QStringList{"ma note", "Memo1"} + chart;
}

// No chart in the panel yet: the chart goes in place of the panel's untouched name, or below what
// the player wrote; Ctrl+Z brings back the panel as it was.
void RepartitionsWindowTest::firstPressKeepsTypedTextAndUndoTakesItBack()
{
    QFETCH(PanelEdits, edits);
    QFETCH(QStringList, expected);

    const ExportShown shown_export{
        QStringLiteral("Japon"), {7, 7, 7, 1, 2, 3, 0, -4, 5, 6}, quorvane::breakdown_variant::weighted_breakdown};
    TForm2 form;
    QStringList before;
    QStringList pressed;
    QStringList undone;
    display(
        form,
        [&](TForm2& shown) {
            type_into(*shown.Memo1, edits);
            // Read after the typing and before the press: this is the state that Ctrl+Z has to
            // bring back.
            before = shown.Memo1->lines();
            QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
            pressed = shown.Memo1->lines();
            QTest::keyClick(shown.Memo1, Qt::Key_Z, Qt::ControlModifier);
            undone = shown.Memo1->lines();
        },
        shown_export);

    // The expected chart is drawn by a separate window after the display is over, so the panel
    // under test has no part in it.
    QCOMPARE(pressed, filled_in(expected, chart_alone(shown_export)));
    QCOMPARE(undone, before);
}

// Figures that cannot be drawn give a one-line message in place of the ten-line chart, and
// figures after such a message give the chart in its place; the player's text stays.
void RepartitionsWindowTest::chartOfAnotherLengthTakesTheOldOnesPlace_data()
{
    QTest::addColumn<bool>("firstReadable");
    QTest::addColumn<PanelEdits>("edits");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("message after a chart, note inside the chart")
        << true << PanelEdits{{3, -1, " ma note"}} << QStringList{"{0} ma note"};
    // A note on a line of its own stays a line of its own, below the message, even though the
    // chart lines that stood around it are gone.
    QTest::newRow("message after a chart, note on a line inside it")
        << true << PanelEdits{{3, -1, "\nma note"}} << QStringList{"{0}", "ma note"};
    QTest::newRow("message after a chart, note before it")
        << true << PanelEdits{{0, 0, "ma note\n"}} << QStringList{"ma note", "{0}"};
    QTest::newRow("chart after a message, note after it")
        << false << PanelEdits{{0, -1, "\nma note"}}
        << QStringList{"{0}", "{1}", "{2}", "{3}", "{4}", "{5}", "{6}", "{7}", "{8}", "{9}", "{10}", "ma note"};
    QTest::newRow("chart after a message, note before it")
        << false << PanelEdits{{0, 0, "ma note\n"}}
        << QStringList{"ma note", "{0}", "{1}", "{2}", "{3}", "{4}", "{5}", "{6}", "{7}", "{8}", "{9}", "{10}"};
}

void RepartitionsWindowTest::chartOfAnotherLengthTakesTheOldOnesPlace()
{
    QFETCH(bool, firstReadable);
    QFETCH(PanelEdits, edits);
    QFETCH(QStringList, expected);

    ExportShown readable{
        QStringLiteral("Congo"), {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, quorvane::breakdown_variant::weighted_breakdown};
    ExportShown unreadable = readable;
    // The second export is a copy that differs in one figure, and that figure alone turns the
    // chart into the message.
    unreadable.figures[4] = std::numeric_limits<double>::infinity();
    TForm2 form;
    display(
        form,
        [&](TForm2& shown) {
            QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
            type_into(*shown.Memo1, edits);
        },
        firstReadable ? readable : unreadable);
    const auto [shown_at_second, after_click, second_chart] =
        display_and_redraw(form, firstReadable ? unreadable : readable);

    // Confirms which of the two forms the second export gives before the expected text is filled
    // in from it.
    QCOMPARE(second_chart.size(), firstReadable ? 1 : 11);
    QCOMPARE(shown_at_second, filled_in(expected, second_chart));
    // The chart was already brought up to date when the window opened, so the press finds nothing
    // to change.
    QCOMPARE(after_click, shown_at_second);
}

// Several charts drawn in one panel, with text between them: each is replaced where it stands.
void RepartitionsWindowTest::everyChartInThePanelIsReplaced()
{
    const ExportShown first{
        QStringLiteral("Laos"), {5, 4, 3, 2, 1, 1, 2, 3, 4, 5}, quorvane::breakdown_variant::ratio_breakdown};
    const ExportShown second{QStringLiteral("Laos"),
                             {50, 0, 30, 20, 10, -10, 20, 30, 40, 50},
                             quorvane::breakdown_variant::weighted_breakdown};
    TForm2 form;
    QStringList first_chart;
    display(
        form,
        [&](TForm2& shown) {
            QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
            // Kept for the final comparison, since the pasted copy is expected to show this first
            // chart unchanged.
            first_chart = shown.Memo1->lines();
            // The chart copied below a note, as a player keeping two of them would.
            const QString copy = shown.Memo1->toPlainText();
            // The Enter at the end leaves an empty last line, and the copy is pasted there, so its
            // heading does not run on from the note.
            type_into(*shown.Memo1, {{10, -1, QStringLiteral("\nentre les deux\n")}});
            shown.Memo1->moveCursor(QTextCursor::End);
            shown.Memo1->insertPlainText(copy);
        },
        first);
    const auto [shown_at_second, after_click, second_chart] = display_and_redraw(form, second);

    // A pasted copy is text the player wrote: only the chart the window drew is replaced.
    QCOMPARE(shown_at_second, second_chart + QStringList{"entre les deux"} + first_chart);
    // The panel holds 23 lines: eleven of the new chart, the note and eleven of the old copy. The
    // press must not take the copy for a chart of its own either.
    QCOMPARE(after_click, shown_at_second);
}

void RepartitionsWindowTest::textDroppedNextToAChartStays()
{
    const ExportShown first{
        QStringLiteral("Chili"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, quorvane::breakdown_variant::weighted_breakdown};
    const ExportShown second{
        QStringLiteral("Chili"), {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, quorvane::breakdown_variant::ratio_breakdown};
    TForm2 form;
    QStringList after_drop;
    display(
        form,
        [&](TForm2& shown) {
            QTest::mouseClick(shown.Visualisation, Qt::LeftButton);
            // Dropped from another program at the end of the chart's last line.
            QTextCursor end(shown.Memo1->document());
            end.movePosition(QTextCursor::End);
            // The rectangle is in the coordinates of the panel's viewport, which is why the events
            // below are sent to the viewport and not to the panel.
            const QPoint at = shown.Memo1->cursorRect(end).center();
            QMimeData dropped;
            dropped.setText(QStringLiteral(" déposé"));
            // The three events follow the order of a real drag: enter, move, drop. They are sent
            // synchronously, so the mime data on the stack outlives their handling.
            QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(shown.Memo1->viewport(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(shown.Memo1->viewport(), &move);
            QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(shown.Memo1->viewport(), &drop);
            after_drop = shown.Memo1->lines();
        },
        first);
    const auto [shown_at_second, after_click, second_chart] = display_and_redraw(form, second);

    QCOMPARE(after_click, shown_at_second);
    // Shows that the text landed at the end of the chart's last line; a drop that was ignored or
    // fell elsewhere would make the last comparison meaningless.
    QVERIFY2(after_drop.last().endsWith(QStringLiteral(" déposé")), qPrintable(after_drop.last()));
    QCOMPARE(
        shown_at_second,
        filled_in({"{0}", "{1}", "{2}", "{3}", "{4}", "{5}", "{6}", "{7}", "{8}", "{9}", "{10} déposé"}, second_chart));
}

void RepartitionsWindowTest::belongsToItsOwnerWindow()
{
    StandInMainWindow main;
    main.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&main.window));
    // Created with new because its parent owns it and deletes it. As a local declared after the
    // owner it would also need no delete, but here the ownership itself is what is tested.
    auto* form = new TForm2(&main.window);
    QWindow* transient_parent = nullptr;
    // Read during the display, when the window has been shown and so has a window handle to ask.
    display(*form, [&](TForm2& shown) { transient_parent = shown.windowHandle()->transientParent(); });
    // The transient parent tells the window system which window this one belongs to; it has to be
    // the owner's native window.
    QCOMPARE(transient_parent, main.window.windowHandle());
    // A widget with a parent is normally embedded in it, so this checks that the form has kept its
    // window flag.
    QVERIFY(form->isWindow());
    // The owner destroys it with itself.
    QCOMPARE(form->parent(), &main.window);
}

// Supplies main() with an application object and runs the test slots. The class is defined in a
// source file and uses Q_OBJECT, so its generated moc code has to be included after it.
QTEST_MAIN(RepartitionsWindowTest)
#include "repartitions_window_test.moc"
