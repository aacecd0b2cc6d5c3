// SPDX-License-Identifier: MIT
// The sentences a screen reader hears after each operation, from the panels' lines.
#include "spoken_results.h"

#include <QTest>

using quorvane::Operation;

// The sentence a screen reader says after each operation, from the lines the panels hold.
class SpokenResultsTest : public QObject {
    Q_OBJECT
private slots:
    // QTest turns the char literals into QString as UTF-8, so the accented sentences depend on
    // this source being encoded that way.
    void eachOperationIsSaidInOneSentence_data()
    {
        // The operation travels as an int, a type QTest can store without registration, and is
        // cast back in the test.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("new game") << static_cast<int>(Operation::new_game) << "Nouvelle partie, année 2000.";
        // The three kinds of turn must give the same sentence. It takes the year from the fourth
        // panel and the figures from the first two, leaving out their " MONDE : " title and player
        // 2's blank line.
        for (const Operation turn :
             {Operation::manual_only, Operation::manual_and_automaton, Operation::automaton_only})
            QTest::newRow("yearly turn")
                << static_cast<int>(turn)
                << "Année 2000. Joueur 1 : 26143 bits CA, 100% pop.act. Joueur 2 : 2 bits CA, -1% pop.act.";
        // Both holdings read the same fifth panel, and the operation alone decides which player is
        // named. A line ending in a colon is followed by a blank, not a comma, so title and value
        // read as one phrase.
        QTest::newRow("player 1's holding")
            << static_cast<int>(Operation::holdings_1) << "Joueur 1. Economie pour ce joueur dans ce pays : 120 Bits.";
        QTest::newRow("player 2's holding")
            << static_cast<int>(Operation::holdings_2) << "Joueur 2. Economie pour ce joueur dans ce pays : 120 Bits.";
        // Only the colon that ends a line suppresses the comma. The one inside "(Bits) :-12"
        // changes nothing.
        QTest::newRow("country view")
            << static_cast<int>(Operation::country_view)
            << "Pays pris en compte : Bresil, CA théorique optimisé (Bits) :-12, en monnaie pays % US $.";
        QTest::newRow("credits, blank lines left out")
            << static_cast<int>(Operation::credits) << "Auteur, Brenlo, 2000.";
        // These say enough by themselves: the menu closes, the window opens.
        QTest::newRow("country choice") << static_cast<int>(Operation::select_country) << "";
        QTest::newRow("weighted export") << static_cast<int>(Operation::weighted_export) << "";
        QTest::newRow("ratio export") << static_cast<int>(Operation::ratio_export) << "";
    }
    void eachOperationIsSaidInOneSentence()
    {
        QFETCH(int, operation);
        QFETCH(QString, sentence);
        // The order of the groups matters: player 1, player 2, country view, year, holding. The
        // expected sentences rely on these positions.
        const PanelLines panels{
            {QStringLiteral(" MONDE : "), QStringLiteral("26143 bits CA"), QStringLiteral("100% pop.act.")},
            {QStringLiteral(" MONDE : "), QStringLiteral("2 bits CA"), QStringLiteral("-1% pop.act."),
             QStringLiteral("     ")},
            {QStringLiteral("Pays pris en compte :"), QStringLiteral("Bresil"),
             QStringLiteral("CA théorique optimisé (Bits) :-12"), QStringLiteral("en monnaie pays % US $")},
            {QStringLiteral("2000")},
            {QStringLiteral("Economie pour ce joueur dans ce pays :"), QStringLiteral("120 Bits")},
        };
        // The credits sentence is built from every panel, so it gets its own set, in which an
        // empty group and blank lines lie between the texts to be joined.
        QCOMPARE(spoken_result(static_cast<Operation>(operation),
                               operation == static_cast<int>(Operation::credits)
                                   ? PanelLines{{QStringLiteral("Auteur"), QStringLiteral("Brenlo")},
                                                {},
                                                {QStringLiteral(" ")},
                                                {QStringLiteral("2000")},
                                                {QStringLiteral(" ")}}
                                   : panels),
                 sentence);
    }

    // A panel the player emptied, or a view with no country yet, gives no broken sentence.
    void emptyPanelsGiveShortSentences()
    {
        const PanelLines empty;
        // Without a year the comma before it goes as well, and the full stop remains.
        QCOMPARE(spoken_result(Operation::new_game, empty), QStringLiteral("Nouvelle partie."));
        QCOMPARE(spoken_result(Operation::country_view, empty), QString());
        // The title has no value after it, so the sentence stops at the colon, with neither a
        // trailing blank nor a full stop.
        QCOMPARE(spoken_result(Operation::holdings_1, {{}, {}, {}, {}, {QStringLiteral("Economie :"), {}}}),
                 QStringLiteral("Joueur 1. Economie :"));
    }
};

QTEST_MAIN(SpokenResultsTest)
#include "spoken_results_test.moc"
