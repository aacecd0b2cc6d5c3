// SPDX-License-Identifier: MIT
// Clicks on the main window as a person makes them: each button runs its one operation and
// writes its panels; a failure shows the failure box and the window takes the next click.
#include "application_title.h"
#include "country_file_fixture.h"
#include "fake_panels.h"
#include "game.h"
#include "main_window.h"
#include "modal_box_closer.h"
#include "operation.h"
#include "shown_main_window.h"
#include "temporary_folder.h"
#include "text_panel_widget.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Both the window's game and the reference game draw from this seed, so the same sequence of
// operations gives the same figures in each.
constexpr std::uint32_t fixed_seed = 20130601;
// The index that the menu action N11 selects; the state and the per-country arrays are read with
// it.
constexpr int bresil = 18;

// Fifty countries with figures that differ from one country and one sector to the next.
std::string small_country_file()
{
    // Country and sector numbers start at 1. Country 18 gets 10 + 4 = 14, then 300 + 234 = 534,
    // then 5 + 7 + 0.3 = 12.3 for sector 1 and 5 + 3 + 0.3 = 8.3 for sector 2. Every figure
    // written is positive, which keeps the capacity total above zero.
    std::vector<std::array<double, 12>> records;
    for (int country = 1; country <= quorvane::countries; ++country) {
        std::array<double, 12> figures{};
        figures[0] = 10 + country % 7;
        figures[1] = 300 + 13 * country;
        // Sector 1 goes to index 2, after the two leading figures, so the array needs room for
        // sectors + 2 entries.
        for (int sector = 1; sector <= quorvane::sectors; ++sector)
            figures[static_cast<std::size_t>(sector) + 1] = 5 + (country * sector) % 11 + 0.3;
        records.push_back(figures);
    }
    return country_file(records);
}

// The model keeps UTF-8 std::string lines. They are converted here so that QCOMPARE can set them
// against the window's QStringList and print both on a mismatch.
QStringList lines_of(const quorvane::LinePanel& panel)
{
    QStringList lines;
    for (const std::string& line : panel.lines())
        lines << QString::fromStdString(line);
    return lines;
}

QString number(std::int64_t value) { return QString::number(value); }

// Rounded for display: to the nearest integer, ties to even.
std::int64_t rounded(double value) { return std::llrint(value); }

using quorvane::Operation;

// The same game without a window, to tell what each button's operation writes.
struct ReferenceGame {
    // The game keeps the addresses of this object's own panels and writes through them in later
    // runs, so an instance must stay where it was built. The order of the list decides which panel
    // receives which text.
    ReferenceGame() : game([] { return fixed_seed; }) { game.attach_panels({&memo1, &memo2, &memo5, &memo6, &memo7}); }
    void run(Operation operation, const quorvane::OperationInputs& inputs = {})
    {
        // The counting window returns at once, so an export run here does not wait for anyone to
        // close it.
        quorvane::run_operation(game, operation, repartitions, inputs);
    }
    // The panels and the counting window are declared before the game, so they are built first and
    // destroyed last, and the game's pointers stay valid for its whole life.
    quorvane::LinePanel memo1{"Memo1"}, memo2{"Memo2"}, memo5{"Memo5"}, memo6{"Memo6"}, memo7{"Memo7"};
    CountingModalWindow repartitions;
    quorvane::Game game;
};

} // namespace

// Expected results come from two sources: literal texts and state values for single cases, and a
// ReferenceGame put through the same steps for the button and export tables. A ModalBoxCloser
// stands ready around the clicks under test, because a failure box would otherwise hold the click
// until somebody answered it.
class MainWindowClickTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The folder comes before the window because the game reads countries.txt and writes
        // transmis.txt there by bare file name. Cleanup goes the other way round, so the folder
        // outlasts the window.
        scratch_ = std::make_unique<TemporaryFolder>("quorvane-test", TemporaryFolder::Current::yes);
        window_ = std::make_unique<ShownMainWindow>([] { return fixed_seed; });
        QVERIFY(QTest::qWaitForWindowActive(&window_->form));
    }
    void cleanup()
    {
        window_.reset();
        scratch_.reset();
    }

    void commencementStartsANewGameFromCountriesFile()
    {
        scratch_->write("countries.txt", small_country_file());
        ModalBoxCloser closer;
        QTest::mouseClick(window_->form.Beginning, Qt::LeftButton);
        // Zero boxes means the new game ran to its end, as a failure would have shown one.
        QCOMPARE(closer.boxes_closed, 0);
        QCOMPARE(window_->form.Memo6->lines(), QStringList{"2000"});
        QCOMPARE(window_->game.state.year, 2000);
        QVERIFY(window_->game.state.capacity_total > 0);
    }

    void missingCountriesFileShowsTheFailureBoxAndTheWindowTakesTheNextClick()
    {
        {
            // The inner block ends this closer before the second one is made, so each counts only
            // the boxes of its own click.
            ModalBoxCloser closer;
            QTest::mouseClick(window_->form.Beginning, Qt::LeftButton);
            QCOMPARE(closer.boxes_closed, 1);
            QCOMPARE(closer.text, QString("Impossible de trouver le fichier spécifié."));
            QCOMPARE(closer.title, application_title());
            QCOMPARE(closer.icon, QMessageBox::Critical);
            QCOMPARE(closer.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(closer.button_count, 1);
        }
        // The new game stopped at the file: what it did before stays done.
        QCOMPARE(window_->form.Memo6->lines(), QStringList{"2000"});
        // The selected country goes from 0 to 1 before the file is opened, while the capacity
        // total is still zero because it comes from the file's figures. Together the two values
        // show where the operation stopped.
        QCOMPARE(window_->game.state.country_mouse, 1);
        QCOMPARE(window_->game.state.capacity_total, 0.0);

        // The same window is used again, with only the file added, so success here shows that the
        // failed attempt left nothing that blocks a new game.
        scratch_->write("countries.txt", small_country_file());
        ModalBoxCloser closer;
        QTest::mouseClick(window_->form.Beginning, Qt::LeftButton);
        QCOMPARE(closer.boxes_closed, 0);
        QVERIFY(window_->game.state.capacity_total > 0);
    }

    // Before any new game the country view cannot divide: the box shows the fault, the panel
    // keeps the lines written before it, and a second click fails the same way.
    void countryViewBeforeAnyNewGameFailsEachTime()
    {
        window_->form.N11->trigger();
        // A new closer for each pass makes the expected count 1 both times. The panel holds
        // exactly two lines after the second click too, so the lines are replaced and not
        // appended. The second is empty, where a started game shows the country's name.
        for (int click = 1; click <= 2; ++click) {
            ModalBoxCloser closer;
            QTest::mouseClick(window_->form.Button11, Qt::LeftButton);
            QCOMPARE(closer.boxes_closed, 1);
            QCOMPARE(closer.text, QString("Opération en virgule flottante incorrecte."));
            QCOMPARE(window_->form.Memo5->lines(), (QStringList{"Pays pris en compte :", ""}));
        }
    }

    // The row name is the button's caption, while the first column is its object name, which the
    // test uses to find it.
    void eachButtonWritesItsPanels_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Operation>("operation");
        QTest::newRow("Commencement") << "Beginning" << Operation::new_game;
        QTest::newRow("manuel pur") << "Button9" << Operation::manual_only;
        QTest::newRow("manuel et automate") << "Button3" << Operation::manual_and_automaton;
        QTest::newRow("automate pur") << "Button4" << Operation::automaton_only;
        QTest::newRow("Vue 1") << "Button1" << Operation::holdings_1;
        QTest::newRow("Vue 2") << "Button2" << Operation::holdings_2;
        QTest::newRow("Je regarde un pays ") << "Button11" << Operation::country_view;
        QTest::newRow("Droits d'auteur gratuits") << "Button13" << Operation::credits;
    }
    void eachButtonWritesItsPanels()
    {
        QFETCH(QString, button);
        QFETCH(Operation, operation);
        scratch_->write("countries.txt", small_country_file());

        // A new game, a year, and Bresil chosen, in the window and in the game without one.
        ReferenceGame reference;
        // Each step is made in both games before the next. A step missing on one side would shift
        // its random draws, and the panels would no longer agree.
        QTest::mouseClick(window_->form.Beginning, Qt::LeftButton);
        reference.run(Operation::new_game);
        QTest::mouseClick(window_->form.Button9, Qt::LeftButton);
        reference.run(Operation::manual_only);
        window_->form.N11->trigger();
        reference.run(Operation::select_country, {.country = bresil});

        // Created after the preparation, so its count covers only the button under test.
        ModalBoxCloser closer;
        QTest::mouseClick(window_->form.findChild<QPushButton*>(button), Qt::LeftButton);
        reference.run(operation);
        QCOMPARE(closer.boxes_closed, 0);

        // All five panels are compared, not just those the button is meant to write, so text that
        // lands in the wrong panel is caught as well.
        QCOMPARE(window_->form.Memo1->lines(), lines_of(reference.memo1));
        QCOMPARE(window_->form.Memo2->lines(), lines_of(reference.memo2));
        QCOMPARE(window_->form.Memo5->lines(), lines_of(reference.memo5));
        QCOMPARE(window_->form.Memo6->lines(), lines_of(reference.memo6));
        QCOMPARE(window_->form.Memo7->lines(), lines_of(reference.memo7));

        const quorvane::GameState& state = window_->game.state;
        QCOMPARE(state.country_mouse, reference.game.state.country_mouse);
        // A new game puts the selection back to its first country; the other operations must leave
        // 18 selected.
        if (operation != Operation::new_game)
            QCOMPARE(state.country_mouse, bresil);
        // A failed check inside the helper returns only from the helper, so it is called last,
        // where nothing further depends on its result.
        verifyWhatTheButtonShows(operation);
    }

    // A focused button is pressed by Space or Enter as well as by the mouse.
    void spaceAndEnterPressTheFocusedButton_data()
    {
        // Return is the main key and Enter the one on the keypad; Qt gives them different key
        // codes, so each needs its row.
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Space") << Qt::Key_Space;
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("Enter") << Qt::Key_Enter;
    }
    void spaceAndEnterPressTheFocusedButton()
    {
        QFETCH(Qt::Key, key);
        window_->form.Button13->setFocus(Qt::TabFocusReason);
        // Confirms that the focus really moved, so that the key below reaches the button as it
        // would from a keyboard.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->form.Button13));
        QTest::keyClick(window_->form.Button13, key);
        QCOMPARE(window_->form.Memo1->lines(), (QStringList{"Auteur", "Brenlo"}));
    }

    // The breakdown export has no control; the window's keys run it, whichever control has
    // the focus.
    void exportKeysRunTheSectorBreakdown_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<quorvane::breakdown_variant>("variant");
        QTest::newRow("weighted, Ctrl+P")
            << QKeySequence(Qt::CTRL | Qt::Key_P) << quorvane::breakdown_variant::weighted_breakdown;
        QTest::newRow("ratio, Ctrl+R") << QKeySequence(Qt::CTRL | Qt::Key_R)
                                       << quorvane::breakdown_variant::ratio_breakdown;
    }
    void exportKeysRunTheSectorBreakdown()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(quorvane::breakdown_variant, variant);
        scratch_->write("countries.txt", small_country_file());
        QTest::mouseClick(window_->form.Beginning, Qt::LeftButton);
        window_->form.N11->trigger();

        // What each variant writes for Bresil, from the game without a window.
        ReferenceGame reference;
        reference.run(Operation::new_game);
        reference.run(Operation::select_country, {.country = bresil});
        reference.run(Operation::weighted_export);
        // Both exports write to the same file name, so each result is read before the next run
        // replaces it.
        const std::string weighted_file = scratch_->read("transmis.txt");
        reference.run(Operation::ratio_export);
        const std::string ratio_file = scratch_->read("transmis.txt");
        // If the two files were equal, the comparison further down could not tell which variant
        // the keys had run.
        QVERIFY(weighted_file != ratio_file);
        // The reference game's file is removed, so the file read after the key press can only be
        // the window's own.
        std::filesystem::remove(scratch_->path() / "transmis.txt");

        ModalBoxCloser closer;
        // A text panel is the demanding place for the focus, since it could take the keys for
        // itself instead of letting them run the export.
        window_->form.Memo1->setFocus(Qt::TabFocusReason);
        QTest::keySequence(window_->form.Memo1, keys);
        QCOMPARE(closer.boxes_closed, 0);
        QCOMPARE(window_->repartitions.displays, 1);
        QCOMPARE(scratch_->read("transmis.txt"),
                 variant == quorvane::breakdown_variant::weighted_breakdown ? weighted_file : ratio_file);
        // The window is handed what it draws: this export's figures, its variant and the country.
        QVERIFY(window_->repartitions.last_shown.has_value());
        const ExportShown& shown = *window_->repartitions.last_shown;
        QCOMPARE(shown.variant, variant);
        QCOMPARE(shown.country_name, QStringLiteral("Bresil"));
        // The figures handed over count from 0 and the game's breakdown from 1, so figures[0] must
        // equal sector_breakdown[1].
        for (int k = 1; k <= quorvane::sectors; ++k)
            QCOMPARE(shown.figures[static_cast<std::size_t>(k - 1)], window_->game.state.sector_breakdown[k]);
        // The keys type nothing into the panel.
        QCOMPARE(window_->form.Memo1->lines(), QStringList{"Memo1"});
    }

    void handlersWithoutAControlRunTheirOperation()
    {
        scratch_->write("countries.txt", small_country_file());
        QTest::mouseClick(window_->form.Beginning, Qt::LeftButton);
        window_->form.N11->trigger();
        ModalBoxCloser closer;
        // The handlers are called directly, with a null sender. The display count adds up over the
        // test: Button10 makes it 1, Button5 makes it 2 with the same file content, and Button12
        // makes it 3 with different content.
        window_->form.Button10Click(nullptr);
        QCOMPARE(window_->repartitions.displays, 1);
        const std::string weighted_file = scratch_->read("transmis.txt");
        window_->form.Button5Click(nullptr);
        QCOMPARE(window_->repartitions.displays, 2);
        QCOMPARE(scratch_->read("transmis.txt"), weighted_file);
        window_->form.Button12Click(nullptr);
        QCOMPARE(window_->repartitions.displays, 3);
        QVERIFY(scratch_->read("transmis.txt") != weighted_file);

        const auto state_before = window_->game.state.sector_breakdown;
        // These three handlers open no window and leave the breakdown as it was, so the count
        // stays at 3.
        window_->form.Button6Click(nullptr);
        window_->form.Button7Click(nullptr);
        window_->form.Button8Click(nullptr);
        QCOMPARE(window_->repartitions.displays, 3);
        QVERIFY(window_->game.state.sector_breakdown == state_before);
        QCOMPARE(closer.boxes_closed, 0);
    }

    // A file that cannot be created stops the export before the Repartitions window.
    void exportFailureShowsTheBoxAndNoWindow()
    {
        scratch_->write("countries.txt", small_country_file());
        QTest::mouseClick(window_->form.Beginning, Qt::LeftButton);
        // A directory that already bears the export's name makes it impossible to create the file
        // there.
        std::filesystem::create_directory(scratch_->path() / "transmis.txt");
        ModalBoxCloser closer;
        QTest::keySequence(&window_->form, QKeySequence(Qt::CTRL | Qt::Key_R));
        QCOMPARE(closer.boxes_closed, 1);
        // Only the closing full stop is checked, so the test does not depend on the wording of the
        // message.
        QVERIFY(closer.text.endsWith(u'.'));
        QCOMPARE(window_->repartitions.displays, 0);

        // The next click is taken at once.
        QTest::mouseClick(window_->form.Button13, Qt::LeftButton);
        QCOMPARE(window_->form.Memo6->lines(), QStringList{"2013"});
        // The same closer is still active, so a count that stays at 1 shows the second click
        // raised no box of its own.
        QCOMPARE(closer.boxes_closed, 1);
    }

    void closingTheMainWindowEndsWithoutAQuestion()
    {
        ModalBoxCloser closer;
        // Qt ends the application on closing a window only if both this setting and the window's
        // own attribute are on. close() returns false when the window refuses, so a true result
        // means nothing held it back.
        QVERIFY(QApplication::quitOnLastWindowClosed());
        QVERIFY(window_->form.testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(window_->form.close());
        QVERIFY(!window_->form.isVisible());
        QCOMPARE(closer.boxes_closed, 0);
    }

private:
    // What each button's own panels say after it, worked out from the state it left.
    void verifyWhatTheButtonShows(Operation operation) const
    {
        const quorvane::GameState& state = window_->game.state;
        switch (operation) {
        case Operation::new_game:
            QCOMPARE(window_->form.Memo6->lines(), QStringList{"2000"});
            QCOMPARE(state.year, 2000);
            break;
        case Operation::manual_only:
        case Operation::manual_and_automaton:
        case Operation::automaton_only:
            // The three yearly operations share one format. The year is 2002 because the new game
            // starts at 2000, the preparation plays one year and the tested button plays another.
            QCOMPARE(window_->form.Memo1->lines(),
                     (QStringList{" MONDE : ", number(rounded(state.world_output_1)) + " bits CA",
                                  number(rounded(state.active_pct_1)) + "% pop.act."}));
            QCOMPARE(window_->form.Memo2->lines(),
                     (QStringList{" MONDE : ", number(rounded(state.world_output_2)) + " bits CA",
                                  number(rounded(state.active_pct_2)) + "% pop.act."}));
            QCOMPARE(window_->form.Memo6->lines(), QStringList{number(state.year)});
            QCOMPARE(state.year, 2002);
            break;
        case Operation::holdings_1:
        case Operation::holdings_2: {
            // The two views differ only in the player index. The holding is already an integer, so
            // it is printed without rounding.
            const int player = operation == Operation::holdings_1 ? 1 : 2;
            QCOMPARE(window_->form.Memo7->lines(),
                     (QStringList{"Economie pour ce joueur dans ce pays :",
                                  number(state.country_estimated[player][bresil]) + " Bits"}));
            break;
        }
        case Operation::country_view: {
            // The product is formed in long double before the division, to keep precision until
            // the one rounding at the end. With 1000 world bits, a capacity of 30 and a total of
            // 400, it is 30000 / 400 = 75. An exact half goes to the even neighbour, so 2.5 shows
            // as 2.
            const long double product = static_cast<long double>(state.world_bits) * state.country_capacity[bresil];
            const auto turnover = rounded(static_cast<double>(product / state.capacity_total));
            QCOMPARE(window_->form.Memo5->lines(),
                     (QStringList{"Pays pris en compte :", "Bresil",
                                  "CA théorique optimisé (Bits) :" + number(turnover), "en monnaie pays % US $"}));
            break;
        }
        case Operation::credits:
            QCOMPARE(window_->form.Memo1->lines(), (QStringList{"Auteur", "Brenlo"}));
            QCOMPARE(window_->form.Memo6->lines(), QStringList{"2013"});
            break;
        case Operation::select_country:
        case Operation::weighted_export:
        case Operation::ratio_export:
            // No row of the button table uses these three operations, so getting here means a row
            // was added without its expected text.
            QFAIL("no button runs this operation");
        }
    }

    // Declared before the window so that, even without cleanup, destruction in reverse order
    // removes the window first.
    std::unique_ptr<TemporaryFolder> scratch_;
    std::unique_ptr<ShownMainWindow> window_;
};

QTEST_MAIN(MainWindowClickTest)
#include "main_window_click_test.moc"
