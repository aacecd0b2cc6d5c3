// SPDX-License-Identifier: MIT
// Tests of what the windows tell Qt's accessibility layer: names, roles, relations.
#include "game.h"
#include "main_window.h"
#include "modal_window_closer.h"
#include "repartitions_window.h"
#include "sector_chart.h"
#include "shown_main_window.h"
#include "text_panel_widget.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace {

// The interface belongs to Qt's own cache, so callers must not delete it. Qt answers null for an
// object it has no interface for, and the helpers below dereference the result unchecked: a test
// that looks a control up by name should verify it was found before coming here.
QAccessibleInterface* accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Asks the interface and not the widget, so a test compares the very string a screen reader would
// be given.
QString name_of(QObject* object) { return accessible(object)->text(QAccessible::Name); }

QString description_of(QObject* object) { return accessible(object)->text(QAccessible::Description); }

// The interfaces a control names as its labels.
QList<QAccessibleInterface*> labels_of(QObject* object)
{
    QList<QAccessibleInterface*> labels;
    // The query is already narrowed to Label relations, so the second half of each pair carries
    // nothing more and only the interface is kept. A control without a label gives an empty list.
    for (const auto& [other, relation] : accessible(object)->relations(QAccessible::Label))
        labels << other;
    return labels;
}

// The interface a screen reader reaches for the item: through its menu's children.
QAccessibleInterface* item_through_menu(QMenu* menu, QAction* item)
{
    // Menu entries are actions, not widgets, so they are reached as children of their menu. This
    // relies on the children standing in the same order as actions(), blank entries counted; an
    // item that is not in the menu gives index -1.
    QAccessibleInterface* menu_interface = accessible(menu);
    return menu_interface->child(static_cast<int>(menu->actions().indexOf(item)));
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data fills a table, and
// the slot of the same name then runs once for each row. Tests that need the main window build
// their own, so a choice made in one row cannot leak into the next.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests and switches accessibility on by hand, since a test run need not
    // have a screen reader attached to do it.
    void initTestCase() { QAccessible::setActive(true); }
    void everyControlIsNamedByWhatItShows_data();
    void everyControlIsNamedByWhatItShows();
    void labelsAreTiedToThePanelsTheyCaption_data();
    void labelsAreTiedToThePanelsTheyCaption();
    void blankMenuEntriesSayTheyDoNothing_data();
    void blankMenuEntriesSayTheyDoNothing();
    void countryEntriesKeepTheirCaptionAsName();
    void exportKeysAreAnnouncedWithTheWindow();
    void repartitionsIsADialogOfTheMainWindow();
    void chartFiguresAreSpokenInWords();
};

void AccessibilityTest::everyControlIsNamedByWhatItShows_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    // True demands a description that is not empty, false demands an empty one; the wording itself
    // is not compared.
    QTest::addColumn<bool>("described");

    // The first string is the row's title, the second the object name used for the lookup. Values
    // must be streamed in the order the columns were added.
    QTest::newRow("Memo1") << "Memo1" << QAccessible::EditableText << "Monde, joueur 1" << true;
    QTest::newRow("Memo2") << "Memo2" << QAccessible::EditableText << "Monde, joueur 2" << true;
    QTest::newRow("Memo6") << "Memo6" << QAccessible::EditableText << "Année" << true;
    QTest::newRow("Memo7") << "Memo7" << QAccessible::EditableText << "Économie du joueur dans le pays" << true;
    QTest::newRow("Memo5") << "Memo5" << QAccessible::EditableText << "Vue du pays" << true;
    QTest::newRow("Button1") << "Button1" << QAccessible::Button << "Vue 1" << true;
    QTest::newRow("Button2") << "Button2" << QAccessible::Button << "Vue 2" << true;
    QTest::newRow("Button9") << "Button9" << QAccessible::Button << "manuel pur" << true;
    QTest::newRow("Button3") << "Button3" << QAccessible::Button << "manuel et automate" << true;
    QTest::newRow("Button4") << "Button4" << QAccessible::Button << "automate pur" << true;
    QTest::newRow("Button11") << "Button11" << QAccessible::Button << "Je regarde un pays" << true;
    QTest::newRow("Beginning") << "Beginning" << QAccessible::Button << "Commencement" << true;
    QTest::newRow("Button13") << "Button13" << QAccessible::Button << "Droits d'auteur gratuits" << true;
    // The label is expected without its accent, "Annee", while the panel it captions is expected
    // as "Année"; the two rows differ on purpose of the check and must not be made alike.
    QTest::newRow("Label2") << "Label2" << QAccessible::StaticText << "Annee" << false;
    QTest::newRow("Label1") << "Label1" << QAccessible::StaticText << "1 :" << false;
    QTest::newRow("Label3") << "Label3" << QAccessible::StaticText << "2 :" << false;
    QTest::newRow("Label6") << "Label6" << QAccessible::StaticText << "Bits mondiaux production puis chômage" << false;
    QTest::newRow("Label7") << "Label7" << QAccessible::StaticText << "selon compilateur americain" << false;
    QTest::newRow("MainMenu1") << "MainMenu1" << QAccessible::MenuBar << "Continents" << true;
    // Menu bar and menus are widgets too, so the same lookup finds them, and they must answer with
    // role and name while still closed.
    QTest::newRow("Africa1") << "Africa1" << QAccessible::PopupMenu << "afrique" << false;
    QTest::newRow("amerika1") << "amerika1" << QAccessible::PopupMenu << "amerique" << false;
    QTest::newRow("asia1") << "asia1" << QAccessible::PopupMenu << "asie" << false;
    QTest::newRow("europe1") << "europe1" << QAccessible::PopupMenu << "europe" << false;
    QTest::newRow("oceania1") << "oceania1" << QAccessible::PopupMenu << "oceanie" << false;
}

void AccessibilityTest::everyControlIsNamedByWhatItShows()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(bool, described);

    ShownMainWindow shown;
    auto* widget = shown.form.findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    QCOMPARE(accessible(widget)->role(), role);
    QCOMPARE(name_of(widget), name);
    // Compared both ways, so a label or menu that gains a description fails just as a panel that
    // loses its own does.
    QCOMPARE(!description_of(widget).isEmpty(), described);
    // The name is for the ear only: the panel still shows its own name.
    if (auto* panel = qobject_cast<TextPanelWidget*>(widget))
        QCOMPARE(panel->lines(), QStringList{control});
}

void AccessibilityTest::labelsAreTiedToThePanelsTheyCaption_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("label"); // empty for none

    QTest::newRow("Memo1") << "Memo1"
                           << "Label1";
    QTest::newRow("Memo2") << "Memo2"
                           << "Label3";
    QTest::newRow("Memo6") << "Memo6"
                           << "Label2";
    QTest::newRow("Memo7") << "Memo7"
                           << "";
    QTest::newRow("Memo5") << "Memo5"
                           << "";
}

void AccessibilityTest::labelsAreTiedToThePanelsTheyCaption()
{
    QFETCH(QString, panel);
    QFETCH(QString, label);

    ShownMainWindow shown;
    auto* panel_widget = shown.form.findChild<TextPanelWidget*>(panel);
    const QList<QAccessibleInterface*> labels = labels_of(panel_widget);
    // A row without a label expects no relation at all and ends here, because the checks below
    // need a label widget.
    if (label.isEmpty()) {
        QVERIFY(labels.isEmpty());
        return;
    }
    auto* label_widget = shown.form.findChild<QLabel*>(label);
    // Exactly one label, which also makes first() valid on the next line.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->object(), label_widget);
    // The buddy is the widget-level link from which Qt derives the relation for a label.
    QCOMPARE(label_widget->buddy(), panel_widget);
    // Both ends of the relation: the label says which panel it captions.
    const auto captions = accessible(label_widget)->relations(QAccessible::Labelled);
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.first().first->object(), panel_widget);
}

void AccessibilityTest::blankMenuEntriesSayTheyDoNothing_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");

    QTest::newRow("amerique") << "amerika1"
                              << "N10";
    QTest::newRow("oceanie") << "oceania1"
                             << "N37";
}

void AccessibilityTest::blankMenuEntriesSayTheyDoNothing()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);

    ShownMainWindow shown;
    auto* menu_widget = shown.form.findChild<QMenu*>(menu);
    auto* action = shown.form.findChild<QAction*>(item);
    QVERIFY(action->text().isEmpty()); // what the menu shows stays blank
    shown.form.N11Click(nullptr);      // a country chosen before, which the entry must keep

    QAccessibleInterface* entry = item_through_menu(menu_widget, action);
    QVERIFY(entry != nullptr);
    QCOMPARE(entry->object(), action);
    QCOMPARE(entry->role(), QAccessible::MenuItem);
    QCOMPARE(entry->text(QAccessible::Name), QStringLiteral("Entrée vide, sans effet"));
    QVERIFY(!entry->text(QAccessible::Description).isEmpty());
    // Going back up must agree with going down: the entry's parent is the menu, and the menu gives
    // the entry the index it was fetched with.
    QCOMPARE(entry->parent()->object(), menu_widget);
    QCOMPARE(accessible(menu_widget)->indexOfChild(entry), menu_widget->actions().indexOf(action));

    // Chosen through its action with the menu open: the menu closes and nothing else happens.
    menu_widget->popup(shown.form.mapToGlobal(QPoint(0, 0)));
    // Showing a popup is asynchronous, so the visible state is read only once the window is up.
    QVERIFY(QTest::qWaitForWindowExposed(menu_widget));
    QVERIFY(!entry->state().invisible);
    QAccessibleActionInterface* actions = entry->actionInterface();
    QVERIFY(actions != nullptr);
    // Press is the one action offered, so nothing suggests the entry can be ticked or opened.
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Polls, as the menu may need some turns of the event loop to close.
    QTRY_VERIFY(!menu_widget->isVisible());
    // 18 is the country left by the N11Click call above; another number would mean that the blank
    // entry had chosen something.
    QCOMPARE(shown.game.state.country_mouse, 18);
    // The same interface, fetched before the menu opened, must follow it from shown to hidden.
    QVERIFY(entry->state().invisible);
}

void AccessibilityTest::countryEntriesKeepTheirCaptionAsName()
{
    ShownMainWindow shown;
    int named = 0;
    for (QMenu* menu :
         {shown.form.Africa1, shown.form.amerika1, shown.form.asia1, shown.form.europe1, shown.form.oceania1}) {
        for (QAction* action : menu->actions()) {
            // Blank entries have a spoken name of their own and are checked in the test before
            // this one.
            if (action->text().isEmpty())
                continue;
            QAccessibleInterface* entry = item_through_menu(menu, action);
            QString caption = action->text();
            // The ampersand only marks the shortcut letter: a caption such as "&Perou" must be
            // spoken as "Perou".
            caption.remove(QLatin1Char('&'));
            QCOMPARE(entry->text(QAccessible::Name), caption);
            ++named;
        }
    }
    // Counts the captioned entries over the five menus, so that empty menus or lost captions
    // cannot let the loop pass without comparing anything.
    QCOMPARE(named, 50);
}

void AccessibilityTest::exportKeysAreAnnouncedWithTheWindow()
{
    ShownMainWindow shown;
    QCOMPARE(accessible(&shown.form)->role(), QAccessible::Window);
    QCOMPARE(name_of(&shown.form), QStringLiteral("Quorvane"));
    const QString description = description_of(&shown.form);
    // Each key need only occur somewhere in the description, whose wording stays free; a failure
    // prints the whole text.
    for (const char* key : {"Ctrl+P", "Ctrl+R", "F1"})
        QVERIFY2(description.contains(QString::fromLatin1(key)), qPrintable(description));
}

void AccessibilityTest::repartitionsIsADialogOfTheMainWindow()
{
    ShownMainWindow shown;
    auto* form = new TForm2(&shown.form);
    QAccessibleInterface* window = accessible(form);
    // The window has not been shown, so its role and names must be right before it is displayed.
    QCOMPARE(window->role(), QAccessible::Dialog);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Repartitions"));
    QCOMPARE(name_of(form->Visualisation), QStringLiteral("Visualisation"));
    QCOMPARE(name_of(form->Memo1), QStringLiteral("Répartition par secteur"));
    // A toolkit dialog keeps its own interface.
    QDialog box(&shown.form);
    QCOMPARE(accessible(&box)->role(), QAccessible::Dialog);
    // An ordinary window is no dialog.
    QWidget plain;
    QVERIFY(accessible(&plain)->role() != QAccessible::Dialog);
}

void AccessibilityTest::chartFiguresAreSpokenInWords()
{
    TForm2 form;
    // The figures include a negative one and a zero, so the spoken text is seen to keep both.
    const ExportShown shown_export{
        QStringLiteral("Perou"), {32, 25, 18, -4, 0, 7, 5, 11, 35, 1}, quorvane::breakdown_variant::ratio_breakdown};
    QString description;
    QStringList lines;
    // The closer must exist before show_export is called. Its callback only gathers the texts into
    // locals; the comparisons come afterwards, because a failing QCOMPARE in the lambda would
    // return from the lambda alone and let the test go on.
    ModalWindowCloser closer(
        [&](QWidget&) {
            // The click comes first, since the description and lines wanted are those of the chart
            // it brings up.
            QTest::mouseClick(form.Visualisation, Qt::LeftButton);
            description = description_of(form.Memo1);
            lines = form.Memo1->lines();
        },
        &form);
    form.show_export(shown_export);
    // One display closed shows that the callback had its turn, so the strings compared below were
    // really gathered.
    QCOMPARE(closer.displays_closed, 1);
    QCOMPARE(description,
             QStringLiteral("Répartition par secteur, en ratios : Perou. Secteur 1 : 32 ; Secteur 2 : 25 ; "
                            "Secteur 3 : 18 ; Secteur 4 : -4 ; Secteur 5 : 0 ; Secteur 6 : 7 ; "
                            "Secteur 7 : 5 ; Secteur 8 : 11 ; Secteur 9 : 35 ; Secteur 10 : 1."));
    // The panel's visible text still opens with the chart's heading: the sentence in words is
    // given beside it, not in its place.
    QCOMPARE(lines.first(), sector_chart::heading_line(QStringLiteral("Perou"), shown_export.variant));
}

// Supplies main() with an application object. The moc output is included after it because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
