// SPDX-License-Identifier: MIT
// The main window as laid out: its controls, client area, font, background and placement.
#include "shown_main_window.h"
#include "game.h"
#include "main_window.h"
#include "text_panel_widget.h"
#include "window_font.h"
#include "window_placement.h"

#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

// The table and verifyCaptionFits share these names: the kind column is compared with the
// control's class name and also decides how much room a caption has.
const QString label_kind = "QLabel";
const QString panel_kind = "TextPanelWidget";

// The layout's font, as asked for and as drawn.
void verifyFont(const QFont& font, int font_pixels)
{
    // pixelSize() is -1 for a font sized in points, so this also checks that the size was set in
    // pixels and does not vary with the screen's resolution.
    QCOMPARE(font.pixelSize(), font_pixels);
    QCOMPARE(font.family(), game_font(font_pixels).family());
    QCOMPARE(font.stretch(), game_font(font_pixels).stretch());
    QCOMPARE(font.weight(), QFont::Normal);
    QCOMPARE(font.style(), QFont::StyleNormal);
    // The face asked for is the face drawn, with no substitution behind it.
    QCOMPARE(QFontInfo(font).family(), font.family());
}

// A panel's name stands on one line, as in the layout; labels are exactly as wide as their
// captions in the layout's font, and a button leaves room for its frame.
void verifyCaptionFits(QWidget* control, const QString& kind, const QRect& geometry, const QString& caption)
{
    if (auto* text_panel = qobject_cast<TextPanelWidget*>(control)) {
        // A wrapped name would make two lines in the first block's layout. Panels return here
        // because their text area is narrower than the geometry, which makes the width check below
        // unsuitable.
        QCOMPARE(text_panel->document()->firstBlock().layout()->lineCount(), 1);
        return;
    }
    const QFontMetrics metrics(control->font());
    // Four pixels are kept for a button's frame: a button 49 wide leaves 45 for its caption, while
    // a label may use its full width.
    const int room = kind == label_kind ? geometry.width() : geometry.width() - 4;
    QVERIFY2(metrics.horizontalAdvance(caption) <= room,
             qPrintable(QString("%1 needs %2 pixels").arg(caption).arg(metrics.horizontalAdvance(caption))));
    QVERIFY(metrics.height() <= geometry.height());
}

} // namespace

// Most checks read the real widgets after the window has been shown, because geometry, text layout
// and focus are settled only then. The main table drives one test that takes each control in turn
// through parent, position, stacking, caption, font and tab order.
class MainWindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        window_ = std::make_unique<ShownMainWindow>();
        // Being exposed is enough for geometry and drawing. Tests that need the keyboard focus
        // wait for activation themselves.
        QVERIFY(QTest::qWaitForWindowExposed(&window_->form));
    }
    void cleanup() { window_.reset(); }

    void controlsStandAsLaidOut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("next_in_tab_order");
        QTest::addColumn<int>("font_pixels");
        QTest::addColumn<int>("place");
        // In layout order, which is stacking order; labels take no focus.
        const QString label = label_kind;
        const QString panel = panel_kind;
        const QString button = "QPushButton";
        const QString none;
        // Counts the rows as they are added, from 0 for Label2 to 17 for Button4. Moving a row
        // therefore changes the stacking place expected of every row between its old and new
        // position.
        int place = 0;
        // An empty next name marks a control that takes no focus. The other rows form a closed
        // ring of 13 controls, from Memo1 through Button4 and back to Memo1.
        auto row = [&place](const QString& name, const QString& kind, QRect geometry, const QString& caption,
                            const QString& next, int font_pixels) {
            QTest::newRow(qPrintable(name)) << name << kind << geometry << caption << next << font_pixels << place++;
        };
        // The negative top is intended to be matched as it stands: the label covers rows -3 to 9,
        // so its first three rows fall above the client area.
        row("Label2", label, {248, -3, 31, 13}, "Annee", none, 11);
        row("Label1", label, {24, 32, 12, 13}, "1 :", none, 11);
        row("Label3", label, {112, 32, 12, 13}, "2 :", none, 11);
        // This label covers rows 38 to 50 and Memo6 reaches down to row 40, so they overlap by
        // three rows and the stacking order decides that the panel is seen there.
        row("Label6", label, {207, 38, 187, 13}, "Bits mondiaux production puis chômage", none, 11);
        row("Label7", label, {328, 19, 130, 13}, "selon compilateur americain", none, 11);
        row("Memo1", panel, {32, 8, 81, 66}, "Memo1", "Memo2", 11);
        row("Memo2", panel, {119, 8, 82, 67}, "Memo2", "Button1", 11);
        // The only control with a 5 pixel font; all the others use 11.
        row("Button1", button, {0, 80, 49, 17}, "Vue 1", "Button2", 5);
        row("Button2", button, {0, 104, 49, 17}, "Vue 2", "Button9", 11);
        row("Button9", button, {96, 207, 57, 17}, "manuel pur", "Button11", 11);
        row("Button11", button, {129, 81, 177, 17}, "Je regarde un pays ", "Memo5", 11);
        row("Memo5", panel, {56, 143, 250, 58}, "Memo5", "Beginning", 11);
        row("Beginning", button, {344, 151, 81, 33}, "Commencement", "Memo6", 11);
        row("Memo6", panel, {248, 8, 41, 33}, "Memo6", "Memo7", 11);
        // Memo7 ends at row 144 and Memo5 starts at row 143, so the two overlap. Memo7 comes later
        // in the table and therefore lies on top.
        row("Memo7", panel, {129, 97, 281, 48}, "Memo7", "Button13", 11);
        row("Button13", button, {312, 56, 129, 33}, "Droits d'auteur gratuits", "Button3", 11);
        row("Button3", button, {168, 208, 105, 18}, "manuel et automate", "Button4", 11);
        row("Button4", button, {288, 207, 97, 17}, "automate pur", "Memo1", 11);
    }
    void controlsStandAsLaidOut()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(QString, next_in_tab_order);
        QFETCH(int, font_pixels);
        QFETCH(int, place);

        auto* control = window_->form.findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        // The class name must match exactly, so a control of a derived class with its own
        // meta-object would fail even though a cast would accept it.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
        // Geometry is relative to the parent, so the rectangles in the table mean something only
        // if the central widget is that parent.
        QCOMPARE(control->parentWidget(), window_->form.centralWidget());
        QCOMPARE(control->geometry(), geometry);

        // Stacking: labels lie beneath every panel and button, and each control above the
        // ones laid out before it.
        const QWidgetList stacked = window_->form.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(stacked.size(), 18);
        QCOMPARE(stacked.indexOf(control), static_cast<qsizetype>(place));

        QString shown;
        if (auto* text_label = qobject_cast<QLabel*>(control))
            shown = text_label->text();
        else if (auto* push_button = qobject_cast<QPushButton*>(control))
            shown = push_button->text();
        else if (auto* text_panel = qobject_cast<TextPanelWidget*>(control))
            shown = text_panel->lines().join(u'\n');
        // A panel's lines are joined with line breaks, so a panel with anything beyond its name
        // would not match.
        QCOMPARE(shown, caption);

        verifyFont(control->font(), font_pixels);
        verifyCaptionFits(control, kind, geometry, caption);

        // Labels end here, since the rest follows the Tab key from one control to the next.
        if (next_in_tab_order.isEmpty()) {
            QCOMPARE(control->focusPolicy(), Qt::NoFocus);
            return;
        }
        QVERIFY(QTest::qWaitForWindowActive(&window_->form));
        control->setFocus(Qt::TabFocusReason);
        // The starting point is confirmed first; otherwise a control that refused the focus could
        // seem to pass from somewhere else. For a panel, the test also shows that Tab moves on
        // instead of being typed.
        QCOMPARE(window_->form.focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Tab);
        QVERIFY(window_->form.focusWidget() != nullptr);
        QCOMPARE(window_->form.focusWidget()->objectName(), next_in_tab_order);
    }

    // What the operations write fits the panel meant for it: every line on one line of text
    // and the last one above the panel's bottom edge.
    void panelsShowTheLinesWrittenForThem_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("world panel 1") << "Memo1" << QStringList{" MONDE : ", "25451 bits CA", "100% pop.act."};
        QTest::newRow("world panel 2") << "Memo2" << QStringList{" MONDE : ", "27300 bits CA", "99% pop.act."};
        QTest::newRow("year") << "Memo6" << QStringList{"2001"};
        QTest::newRow("holding") << "Memo7" << QStringList{"Economie pour ce joueur dans ce pays :", "1795 Bits"};
        QTest::newRow("country view") << "Memo5"
                                      << QStringList{"Pays pris en compte :", "Nouvelle Zelande",
                                                     "CA théorique optimisé (Bits) :2886", "en monnaie pays % US $"};
    }
    void panelsShowTheLinesWrittenForThem()
    {
        QFETCH(QString, panel);
        QFETCH(QStringList, lines);
        auto* text_panel = window_->form.findChild<TextPanelWidget*>(panel);
        QVERIFY(text_panel != nullptr);
        // The text is written through the interface the game uses and read back through the
        // widget, so the conversion of accented letters is checked too. The panel is cleared first
        // because it starts with its name in it.
        quorvane::TextPanel& model_side = *text_panel;
        model_side.clear();
        for (const QString& line : lines)
            model_side.append_line(line.toStdString());
        QCOMPARE(text_panel->lines(), lines);
        // Lets pending layout and paint events run before the lines are measured.
        QCoreApplication::processEvents();
        for (QTextBlock block = text_panel->document()->firstBlock(); block.isValid(); block = block.next())
            QCOMPARE(block.layout()->lineCount(), 1);
        QTextCursor end(text_panel->document());
        end.movePosition(QTextCursor::End);
        // The cursor rectangle is in viewport coordinates and bottom() is its last row, counted
        // from 0. In a viewport 50 pixels high, 49 still passes and 50 is already cut off.
        QVERIFY2(text_panel->cursorRect(end).bottom() < text_panel->viewport()->height(),
                 qPrintable(QString("last line ends at %1 of %2")
                                .arg(text_panel->cursorRect(end).bottom())
                                .arg(text_panel->viewport()->height())));
    }

    void clientAreaIs486By280BelowTheMenuBar()
    {
        QCOMPARE(window_->form.windowTitle(), QString("Quorvane"));
        QCOMPARE(window_->form.menuBar()->objectName(), QString("MainMenu1"));
        QCOMPARE(window_->form.menuBar(), static_cast<QMenuBar*>(window_->form.MainMenu1));
        const QRect client = window_->form.centralWidget()->geometry();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. A menu bar 22
        // pixels high ends at row 21, so the client area starts at 22 and the window is 22 + 280 =
        // 302 high.
        QCOMPARE(client, QRect(0, window_->form.menuBar()->geometry().bottom() + 1, 486, 280));
        QCOMPARE(window_->form.size(), QSize(486, client.top() + 280));
        for (auto* text_panel : window_->form.findChildren<TextPanelWidget*>()) {
            QCOMPARE(text_panel->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(text_panel->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
    }

    void backgroundIsTheButtonFaceColour()
    {
        const QPalette palette = window_->form.palette();
        // The two palette roles are compared with each other and not with a fixed colour, so the
        // check holds under any desktop theme. The central widget is checked as well because it
        // covers the form's own background.
        QCOMPARE(palette.color(QPalette::Window), palette.color(QPalette::Button));
        QCOMPARE(window_->form.centralWidget()->palette().color(QPalette::Window), palette.color(QPalette::Button));
    }

    void windowIsSizeableWithMinimiseAndMaximiseBoxes()
    {
        // Limits on both sides of the starting width show that the window can be made narrower and
        // wider; a fixed size would have minimum and maximum equal.
        QVERIFY(window_->form.minimumWidth() < 486);
        QVERIFY(window_->form.maximumWidth() > 486);
        QVERIFY(window_->form.maximumHeight() > window_->form.height());
        const Qt::WindowFlags flags = window_->form.windowFlags();
        QVERIFY(flags.testFlag(Qt::Window));
        QVERIFY(!flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(!window_->form.windowIcon().isNull());
    }

    // Larger shows more background, smaller hides the controls past the edges; nothing moves.
    void resizingNeitherMovesNorResizesControls_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("larger") << QSize(700, 500);
        QTest::newRow("smaller than the controls") << QSize(200, 120);
    }
    void resizingNeitherMovesNorResizesControls()
    {
        QFETCH(QSize, size);
        // Positions are stored by object name, before the resize, so each control is compared with
        // its own earlier rectangle.
        QHash<QString, QRect> before;
        const auto controls = window_->form.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* control : controls)
            before.insert(control->objectName(), control->geometry());
        window_->form.resize(size);
        // The window system may apply the new size later, so the test waits for it before looking
        // at the controls.
        QTRY_COMPARE(window_->form.size(), size);
        for (QWidget* control : controls)
            QCOMPARE(control->geometry(), before.value(control->objectName()));
        for (auto* text_panel : window_->form.findChildren<TextPanelWidget*>()) {
            QVERIFY(!text_panel->verticalScrollBar()->isVisible());
            QVERIFY(!text_panel->horizontalScrollBar()->isVisible());
        }
    }

    void windowIsCentredOnTheDesktopWhenFirstShown()
    {
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->geometry();
        // The frame includes the title bar and borders, and its size is what gets centred. The
        // rectangles of all screens go into the desktop area, not just the primary one.
        const QRect frame = window_->form.frameGeometry();
        QCOMPARE(frame.topLeft(), centred_position(desktop_rect(screens), frame.size()));
    }

    void laterShowsKeepWhereTheUserMovedIt()
    {
        const QPoint moved_to(10, 20);
        window_->form.move(moved_to);
        // The move must have taken effect before the window is hidden, or the position compared at
        // the end would not be the user's.
        QTRY_COMPARE(window_->form.pos(), moved_to);
        window_->form.hide();
        window_->form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window_->form));
        QCOMPARE(window_->form.pos(), moved_to);
    }

    void focusGoesToMemo1WhenTheWindowBecomesActive()
    {
        QVERIFY(QTest::qWaitForWindowActive(&window_->form));
        // The application has a focus widget only while one of its windows is active, so the wait
        // above is needed for this to hold.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->form.Memo1));
    }

    void gameWritesIntoTheWindowsPanels()
    {
        QCOMPARE(window_->game.state.country_mouse, 0);
        // Called on the game itself, without a button, so the text can reach the window only
        // through the panels attached to the game.
        window_->game.show_credits();
        QCOMPARE(window_->form.Memo1->lines(), (QStringList{"Auteur", "Brenlo"}));
        QCOMPARE(window_->form.Memo6->lines(), QStringList{"2013"});
        // The emptied panels hold spaces, not nothing: one line with a single space in Memo7 and
        // Memo5, two lines of five spaces in Memo2. The comparison is exact, so the number of
        // spaces counts.
        QCOMPARE(window_->form.Memo7->lines(), QStringList{" "});
        QCOMPARE(window_->form.Memo5->lines(), QStringList{" "});
        QCOMPARE(window_->form.Memo2->lines(), (QStringList{"     ", "     "}));
    }

private:
    std::unique_ptr<ShownMainWindow> window_;
};

QTEST_MAIN(MainWindowLayoutTest)
#include "main_window_layout_test.moc"
