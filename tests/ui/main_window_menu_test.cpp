// SPDX-License-Identifier: MIT
// The continent menus: each country item selects its own country, the blank items do
// nothing, and every menu's access letters are distinct.
#include "shown_main_window.h"
#include "game.h"
#include "main_window.h"
#include "text_panel_widget.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

// Copies the text without its access marks, as a menu shows it: an "&" is skipped and the
// character after it taken as it is, so "B&resil" gives "Bresil" and "a&&b" gives "a&b". A single
// "&" at the very end has nothing to mark and is kept.
QString without_access_letter(const QString& text)
{
    QString plain;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'&' && at + 1 < text.size())
            ++at;
        plain += text[at];
    }
    return plain;
}

// The access letters of a text: the characters that follow a single "&".
QList<QChar> access_letters(const QString& text)
{
    QList<QChar> letters;
    // The last character can't start a pair, so the loop stops one short; qsizetype is signed,
    // which makes an empty text end at once.
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != u'&')
            continue;
        // Case is folded because "&A" and "&a" answer to the same key and must count as a clash.
        if (text[at + 1] != u'&')
            letters << text[at + 1].toCaseFolded();
        // Both characters of the pair are consumed. In "&&a" the second "&" therefore can't mark
        // the "a", and no letter is found.
        ++at;
    }
    return letters;
}

// The menu and item are object names, while the caption is the text without its access mark. A
// row's position gives the country's index, counted from 1, so rows can't be reordered freely.
struct CountryItem {
    const char* menu;
    const char* item;
    const char* caption;
};

// The country items, menu by menu, in the order of the countries' indices.
const CountryItem country_items[] = {
    {"Africa1", "N9", "Ghana"},
    {"Africa1", "N8", "Afrique du Sud"},
    {"Africa1", "N7", "Nigeria"},
    {"Africa1", "N6", "Congo"},
    {"Africa1", "N5", "Zimbabwe"},
    {"Africa1", "N4", "Algerie"},
    {"Africa1", "N3", "Maroc"},
    {"Africa1", "N2", "Soudan"},
    {"Africa1", "N1", "Ethiopie"},
    {"Africa1", "Egypt1", "Egypte"},
    {"amerika1", "N18", "USA"},
    {"amerika1", "N17", "Canada"},
    {"amerika1", "N16", "Columbie"},
    {"amerika1", "N15", "Venezuela"},
    {"amerika1", "N14", "Cuba"},
    {"amerika1", "N13", "Perou"},
    {"amerika1", "N12", "Chili"},
    {"amerika1", "N11", "Bresil"},
    {"amerika1", "Argentina1", "Argentine"},
    {"amerika1", "Mexique1", "Mexique"},
    {"asia1", "N27", "Pakistan"},
    {"asia1", "N26", "Arabie Saoudite"},
    {"asia1", "N25", "Afghanistan"},
    {"asia1", "N24", "Turquie"},
    {"asia1", "N23", "Inde"},
    {"asia1", "N22", "Japon"},
    {"asia1", "N21", "Chine"},
    {"asia1", "N20", "Irak"},
    {"asia1", "N19", "Coree du Sud"},
    {"asia1", "Egypt2", "Iran"},
    {"europe1", "N36", "Russie"},
    {"europe1", "N35", "Espagne"},
    {"europe1", "N34", "Italie"},
    {"europe1", "N33", "France"},
    {"europe1", "N32", "Suede"},
    {"europe1", "N31", "Grece"},
    {"europe1", "N30", "Pologne"},
    {"europe1", "N29", "Allemagne"},
    {"europe1", "N28", "Belgique"},
    {"europe1", "Russia1", "Grande Bretagne"},
    {"oceania1", "N45", "Vietnam"},
    {"oceania1", "N44", "Myanmar"},
    {"oceania1", "N43", "Malaisie"},
    {"oceania1", "N42", "Thailande"},
    {"oceania1", "N41", "Indonesie"},
    {"oceania1", "N40", "Australie"},
    {"oceania1", "N39", "Philippines"},
    {"oceania1", "N38", "Nouvelle Zelande"},
    {"oceania1", "Cambodgia1", "Cambodge"},
    {"oceania1", "Laos1", "Laos"},
};
} // namespace

// QTestLib calls init() before and cleanup() after each test function and each data row, so every
// case works on a window of its own and no selection or open menu passes from one to the next.
class MainWindowMenuTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        window_ = std::make_unique<ShownMainWindow>();
        // The window has to be active before keys are sent, since Alt and a letter work as a
        // shortcut only in the active window. A failure here makes QTestLib skip the test itself.
        QVERIFY(QTest::qWaitForWindowActive(&window_->form));
    }
    void cleanup() { window_.reset(); }

    // A desktop theme may give menus a face and size of their own; the drop-down items must
    // still be written as the menu bar is.
    void dropDownItemsUseTheMenuBarsFont()
    {
        const QFont theme_menu_font(QStringLiteral("DejaVu Serif"), 17);
        // The class font must be in force while the window is built, and is put back before the
        // first check: a failed QCOMPARE returns at once and would leave the serif face to later
        // tests.
        QApplication::setFont(theme_menu_font, "QMenu");
        ShownMainWindow themed;
        QApplication::setFont(QApplication::font("QWidget"), "QMenu");

        // QFontInfo tells which font is really used after matching, so the comparison also holds
        // where a requested face is not installed.
        const QFontInfo bar(themed.form.MainMenu1->font());
        for (QMenu* menu : {themed.form.Africa1, themed.form.amerika1, themed.form.asia1, themed.form.europe1,
                            themed.form.oceania1}) {
            const QFontInfo items(menu->font());
            QCOMPARE(items.family(), bar.family());
            QCOMPARE(items.pixelSize(), bar.pixelSize());
            QCOMPARE(items.style(), bar.style());
            QCOMPARE(items.weight(), bar.weight());
        }
        // Ties the bar to a panel's size as well; otherwise bar and menus could agree with each
        // other on a wrong size.
        QCOMPARE(bar.pixelSize(), themed.form.Memo1->fontInfo().pixelSize());
    }

    void menuBarHoldsTheFiveContinents()
    {
        const QStringList names{"Africa1", "amerika1", "asia1", "europe1", "oceania1"};
        const QStringList captions{"afrique", "amerique", "asie", "europe", "oceanie"};
        const QList<QAction*> menus = window_->form.MainMenu1->actions();
        // Checked before the loop, because a sixth menu would index past the end of both lists.
        QCOMPARE(menus.size(), names.size());
        for (qsizetype i = 0; i < menus.size(); ++i) {
            // An entry without a drop-down ends the test here, before the next line dereferences
            // it.
            QVERIFY(menus[i]->menu() != nullptr);
            QCOMPARE(menus[i]->menu()->objectName(), names[i]);
            QCOMPARE(without_access_letter(menus[i]->text()), captions[i]);
        }
    }

    void choosingACountrySelectsItsIndex_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("index");
        int index = 0;
        for (const CountryItem& row : country_items) {
            // Counted up before use: "Ghana" gets 1, "France" 34 and "Laos" 50.
            ++index;
            QTest::newRow(row.item) << row.menu << row.item << row.caption << index;
        }
    }
    void choosingACountrySelectsItsIndex()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(int, index);

        QAction* action = find_item(menu, item);
        QVERIFY(action != nullptr);
        QCOMPARE(without_access_letter(action->text()), caption);
        // A country is a plain command without tick or shortcut. The choice is kept in
        // country_mouse alone, which is why the item must still be unticked after the click.
        QVERIFY(!action->isCheckable());
        QVERIFY(action->shortcut().isEmpty());

        const auto panels_before = panel_lines();
        choose(menu, action);
        QTRY_COMPARE(window_->game.state.country_mouse, index);
        // The drop-down must be gone before the menu bar is clicked again for the second choice.
        QTRY_VERIFY(!window_->form.findChild<QMenu*>(menu)->isVisible());
        QCOMPARE(panel_lines(), panels_before);
        QVERIFY(!action->isChecked());

        // The same item again leaves the selection where it is.
        choose(menu, action);
        // The index is the same before and after this click, so it can't be waited for. The
        // closing of the menu is the sign that the click was taken.
        QTRY_VERIFY(!window_->form.findChild<QMenu*>(menu)->isVisible());
        QCOMPARE(window_->game.state.country_mouse, index);
    }

    void blankItemsAreChoosableAndChangeNothing_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        // "N10" and "N37" have no row in country_items; they are the eleventh entries of their
        // menus.
        QTest::newRow("amerique") << "amerika1"
                                  << "N10";
        QTest::newRow("oceanie") << "oceania1"
                                 << "N37";
    }
    void blankItemsAreChoosableAndChangeNothing()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QAction* blank = find_item(menu, item);
        QVERIFY(blank != nullptr);
        QCOMPARE(window_->form.findChild<QMenu*>(menu)->actions().last(), blank);
        QVERIFY(blank->text().isEmpty());
        QVERIFY(blank->isEnabled());
        QVERIFY(blank->isVisible());
        // A separator can't be chosen, so the blank entry has to be an ordinary item that merely
        // has no text.
        QVERIFY(!blank->isSeparator());

        // Selecting "France" first gives a known index, 34, so that a blank item which cleared or
        // changed the selection would be noticed.
        choose("europe1", find_item("europe1", "N33"));
        QTRY_COMPARE(window_->game.state.country_mouse, 34);
        const auto panels_before = panel_lines();
        // An unchanged state proves nothing if the click missed. The spy, set up before the click,
        // shows that the item was really triggered, and once only.
        QSignalSpy chosen(blank, &QAction::triggered);
        choose(menu, blank);
        QTRY_COMPARE(chosen.count(), 1);
        QTRY_VERIFY(!window_->form.findChild<QMenu*>(menu)->isVisible());
        QCOMPARE(window_->game.state.country_mouse, 34);
        QCOMPARE(panel_lines(), panels_before);
    }

    void eachMenuHoldsItsCountriesInIndexOrder()
    {
        const QList<QAction*> menus = window_->form.MainMenu1->actions();
        int index = 0;
        for (QAction* menu_action : menus) {
            for (QAction* item : menu_action->menu()->actions()) {
                // Blank entries take no index, so the count runs on from one menu to the next
                // without a gap: "USA", first of the second menu, is 11.
                if (item->text().isEmpty())
                    continue;
                ++index;
                QCOMPARE(without_access_letter(item->text()),
                         QString::fromUtf8(quorvane::country_table[index].data(),
                                           static_cast<qsizetype>(quorvane::country_table[index].size())));
            }
        }
        // The loop only compares the items it finds, so a country missing from the end would go
        // unseen without this total. The menus of 11 hold ten countries and a blank entry.
        QCOMPARE(index, 50);
        QCOMPARE(window_->form.amerika1->actions().size(), 11);
        QCOMPARE(window_->form.oceania1->actions().size(), 11);
        QCOMPARE(window_->form.Africa1->actions().size(), 10);
        QCOMPARE(window_->form.asia1->actions().size(), 10);
        QCOMPARE(window_->form.europe1->actions().size(), 10);
    }

    void accessLettersAreDistinctInEveryMenu_data()
    {
        QTest::addColumn<QString>("menu");
        // An empty name stands for the menu bar itself.
        QTest::newRow("menu bar") << QString();
        for (const char* name : {"Africa1", "amerika1", "asia1", "europe1", "oceania1"})
            QTest::newRow(name) << name;
    }
    void accessLettersAreDistinctInEveryMenu()
    {
        QFETCH(QString, menu);
        const QList<QAction*> items =
            menu.isEmpty() ? window_->form.MainMenu1->actions() : window_->form.findChild<QMenu*>(menu)->actions();
        // Started afresh for each row, since a letter may serve again in another menu; only within
        // one menu must it be unique.
        QSet<QChar> taken;
        for (QAction* item : items) {
            const QList<QChar> letters = access_letters(item->text());
            if (without_access_letter(item->text()).isEmpty()) {
                // An item without visible text must not claim a letter either.
                QVERIFY(letters.isEmpty());
                continue;
            }
            QCOMPARE(letters.size(), 1);
            QVERIFY(letters.front().isLetterOrNumber());
            QVERIFY2(!taken.contains(letters.front()), qPrintable(item->text()));
            taken.insert(letters.front());
        }
    }

    // An access letter opens its menu from the keyboard and chooses an item in it.
    void accessLettersReachACountry()
    {
        // The letters are read from the window rather than written here, so the test still holds
        // when a caption gets another access letter.
        const QChar menu_letter = access_letters(window_->form.amerika1->title()).front();
        const QChar item_letter = access_letters(window_->form.N11->text()).front();
        QTest::keyClick(&window_->form, menu_letter.toLatin1(), Qt::AltModifier);
        QTRY_VERIFY(window_->form.amerika1->isVisible());
        // Once the menu is open it takes the bare letter, without Alt, and the key goes to the
        // menu instead of the main window.
        QTest::keyClick(window_->form.amerika1, item_letter.toLatin1());
        // "Bresil" is the eighth country of the second menu: 10 + 8 = 18.
        QTRY_COMPARE(window_->game.state.country_mouse, 18);
    }

private:
    // Searches the menu's direct entries by object name. A missing menu and a missing item both
    // give nullptr.
    QAction* find_item(const QString& menu, const QString& item) const
    {
        auto* drop_down = window_->form.findChild<QMenu*>(menu);
        if (drop_down == nullptr)
            return nullptr;
        for (QAction* action : drop_down->actions()) {
            if (action->objectName() == item)
                return action;
        }
        return nullptr;
    }

    // Opens the menu from the menu bar and clicks the item, as a person would.
    void choose(const QString& menu, QAction* item)
    {
        // The menu must exist, as the result is used unchecked.
        auto* drop_down = window_->form.findChild<QMenu*>(menu);
        QTest::mouseClick(window_->form.MainMenu1, Qt::LeftButton, {},
                          window_->form.MainMenu1->actionGeometry(drop_down->menuAction()).center());
        // The drop-down has to be on the screen before the item's rectangle is asked for and
        // clicked.
        QVERIFY(QTest::qWaitForWindowExposed(drop_down));
        // Nothing is waited for after this click; callers use the QTRY macros to see its effect.
        QTest::mouseClick(drop_down, Qt::LeftButton, {}, drop_down->actionGeometry(item).center());
    }

    // Takes the text of five panels at one moment, so that two calls can be compared to show that
    // nothing was written in between.
    QList<QStringList> panel_lines() const
    {
        return {window_->form.Memo1->lines(), window_->form.Memo2->lines(), window_->form.Memo5->lines(),
                window_->form.Memo6->lines(), window_->form.Memo7->lines()};
    }

    // Set only between init() and cleanup(); the helpers use it unchecked.
    std::unique_ptr<ShownMainWindow> window_;
};

// QTEST_MAIN supplies main() with a QApplication. The .moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowMenuTest)
#include "main_window_menu_test.moc"
