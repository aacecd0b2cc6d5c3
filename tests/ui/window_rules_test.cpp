// SPDX-License-Identifier: MIT
// The window's pure rules: the application title, the placement on the desktop, the full
// stop of the failure box and the menus' access letters.
#include "access_letters.h"
#include "application_title.h"
#include "failure_box.h"
#include "text_panel_widget.h"
#include "window_placement.h"

#include <QPalette>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <QtTest>

namespace {

// Undoes the marking of with_access_letters, so a marked caption can be compared with its source:
// "&R&&D" becomes "R&D".
QString without_marks(QString marked)
{
    QString text;
    for (qsizetype at = 0; at < marked.size(); ++at) {
        // Skips the ampersand and takes the next character as it is, so "&&" yields one "&". An
        // ampersand at the very end has no successor and is kept.
        if (marked[at] == u'&' && at + 1 < marked.size())
            ++at;
        text += marked[at];
    }
    return text;
}

} // namespace

// The slots share no state, so they can be run singly or reordered. Most feed fixed tables to pure
// functions; the exceptions are the title of the running program, which needs the application
// object, and the change of palette, which paints a real panel.
class WindowRulesTest : public QObject {
    Q_OBJECT
private slots:
    void titleIsTheProgramNameCutAtItsFirstFullStop_data()
    {
        QTest::addColumn<QString>("program_path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain name") << "/usr/games/quorvane"
                                    << "quorvane";
        // The first character stays and the rest is lowered: "QUORVANE" becomes "Quorvane".
        QTest::newRow("capitals after the first") << "/opt/QUORVANE.EXE"
                                                  << "Quorvane";
        // Removing only the last suffix would leave "Quorvane.1.0".
        QTest::newRow("cut before the first full stop") << "/tmp/Quorvane.1.0.exe"
                                                        << "Quorvane";
        // The folder has to be dropped before the cut, since the first full stop of the whole path
        // lies in "jeux.v2".
        QTest::newRow("full stop in the folder only") << "/home/jo/jeux.v2/QuorVane"
                                                      << "Quorvane";
        // A small first letter is not raised to a capital.
        QTest::newRow("first character kept as it is") << "/x/économie"
                                                       << "économie";
        QTest::newRow("accented capitals lowered") << "/x/ÉCONOMIE"
                                                   << "Économie";
        QTest::newRow("single character") << "/x/Q"
                                          << "Q";
        // The cut falls at position 0 and leaves an empty title.
        QTest::newRow("name starting with a full stop") << "/x/.quorvane"
                                                        << "";
    }
    void titleIsTheProgramNameCutAtItsFirstFullStop()
    {
        QFETCH(QString, program_path);
        QFETCH(QString, title);
        QCOMPARE(application_title_for(program_path), title);
    }

    void runningProgramTitleComesFromItsOwnFile()
    {
        // The name of the test program depends on the build, so the expected title is derived from
        // the path at run time.
        QCOMPARE(application_title(), application_title_for(QCoreApplication::applicationFilePath()));
        // Without this check, two empty titles would satisfy the comparison above.
        QVERIFY(!application_title().isEmpty());
    }

    void desktopSpansEveryScreen()
    {
        // The desktop is the bounding rectangle of the screens: 1920 + 1280 wide and as high as
        // the taller one. It includes the strip below the shorter screen that no screen shows.
        QCOMPARE(desktop_rect({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}), QRect(0, 0, 3200, 1080));
        // The left edge is -1280 and the right edge 1024, hence 2304. The top is -200 and the
        // lower bottom edge -200 + 1024 = 824, hence a height of 1024.
        QCOMPARE(desktop_rect({QRect(0, 0, 1024, 768), QRect(-1280, -200, 1280, 1024)}),
                 QRect(-1280, -200, 2304, 1024));
        QCOMPARE(desktop_rect({QRect(0, 0, 800, 600)}), QRect(0, 0, 800, 600));
    }

    void windowIsCentredOnTheDesktop_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("position");
        const QList<QRect> side_by_side{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        // 0 + 3200 / 2 - 494 / 2 = 1353; 0 + 1080 / 2 - 331 / 2 = 375 (integer divisions).
        QTest::newRow("two screens side by side") << side_by_side << QSize(494, 331) << QPoint(1353, 375);
        // A screen left of and above the primary one: the desktop starts at (-1280, -200).
        const QList<QRect> left_and_above{QRect(0, 0, 1024, 768), QRect(-1280, -200, 1280, 1024)};
        // -1280 + 2304 / 2 - 487 / 2 = -371; -200 + 1024 / 2 - 309 / 2 = 158.
        QTest::newRow("screen left of and above the primary") << left_and_above << QSize(487, 309) << QPoint(-371, 158);
        // Larger than the desktop: moved in to its left and top edges.
        QTest::newRow("larger than the desktop") << left_and_above << QSize(3000, 1500) << QPoint(-1280, -200);
        // Each axis is limited on its own. Horizontally 1600 - 2000 = -400 is moved in to 0, while
        // vertically 540 - 150 = 390 stands.
        QTest::newRow("wider only") << side_by_side << QSize(4000, 300) << QPoint(0, 390);
    }
    void windowIsCentredOnTheDesktop()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(QSize, frame);
        QFETCH(QPoint, position);
        // The desktop and the frame are halved separately before subtracting. Halving the
        // difference instead would give (1080 - 331) / 2 = 374 in the first row, not 375.
        QCOMPARE(centred_position(desktop_rect(screens), frame), position);
    }

    void onlyPlatformsThatLetProgramsPlaceWindowsArePlaced()
    {
        QVERIFY(platform_places_windows(u"xcb"));
        QVERIFY(platform_places_windows(u"offscreen"));
        QVERIFY(!platform_places_windows(u"wayland"));
        // Wayland platform names come with suffixes, so comparing with "wayland" alone would not
        // be enough.
        QVERIFY(!platform_places_windows(u"wayland-egl"));
    }

    void fullStopClosesMessagesThatNeedOne_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a letter") << "Impossible de trouver le fichier spécifié"
                                          << "Impossible de trouver le fichier spécifié.";
        QTest::newRow("ends in a digit") << "Erreur E/S 5"
                                         << "Erreur E/S 5.";
        // In character order the slash comes directly after the full stop and the hyphen directly
        // before it. This row and the hyphen row fix the limit from both sides: a last character
        // above the full stop gets one added, and one at or below it does not.
        QTest::newRow("ends in a slash, just above the full stop") << "a/"
                                                                   << "a/.";
        QTest::newRow("ends in a full stop") << "Déjà fini."
                                             << "Déjà fini.";
        QTest::newRow("ends in a blank") << "Erreur "
                                         << "Erreur ";
        QTest::newRow("ends in a closing parenthesis") << "Erreur (5)"
                                                       << "Erreur (5)";
        QTest::newRow("ends in an exclamation mark") << "Erreur !"
                                                     << "Erreur !";
        QTest::newRow("ends in a hyphen") << "Erreur -"
                                          << "Erreur -";
        // Accented letters lie far above the ASCII range and still count as needing a full stop.
        QTest::newRow("ends in an accented letter") << "Opération refusée"
                                                    << "Opération refusée.";
        // There is no last character to look at, and the text must stay empty.
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullStopClosesMessagesThatNeedOne()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(with_closing_full_stop(message), shown);
    }

    void accessLettersAreDistinctAsFarAsTheCaptionsAllow_data()
    {
        QTest::addColumn<QStringList>("captions");
        // Counts different letters, ignoring case, and not marked captions: several captions may
        // have to share a letter.
        QTest::addColumn<int>("distinct_letters");
        QTest::newRow("first letters free") << QStringList{"afrique", "europe", "oceanie"} << 3;
        QTest::newRow("same first letter") << QStringList{"Ghana", "Gabon", "Guinee"} << 3;
        // Both captions offer only "a", so both are marked with it and the count stays at 1.
        QTest::newRow("case does not tell letters apart") << QStringList{"Aa", "aA"} << 1;
        // Greedy first letters would leave "a" without a letter: "ab" must give way.
        QTest::newRow("an earlier caption gives way") << QStringList{"ab", "a"} << 2;
        QTest::newRow("captions allow one letter only") << QStringList{"a", "A", "a"} << 1;
        // Digits serve as access letters, but "1 :" and "1" offer nothing except the same 1.
        QTest::newRow("digits count") << QStringList{"1 :", "2 :", "1"} << 2;
        // The empty caption must come back without a mark and adds nothing to the count.
        QTest::newRow("blank caption") << QStringList{"USA", ""} << 1;
    }
    void accessLettersAreDistinctAsFarAsTheCaptionsAllow()
    {
        QFETCH(QStringList, captions);
        QFETCH(int, distinct_letters);
        const QStringList marked = with_access_letters(captions);
        // Has to come before the loop, which indexes both lists with the same i.
        QCOMPARE(marked.size(), captions.size());
        QSet<QChar> letters;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            // Marking may add ampersands but must not alter, drop or reorder captions.
            QCOMPARE(without_marks(marked[i]), captions[i]);
            const QString marked_letter = access_letter(marked[i]);
            // Folding the case lets the set below treat "A" and "a" as one key. A null QChar
            // stands for a caption without a mark.
            const QChar letter = marked_letter.isEmpty() ? QChar() : marked_letter.front().toCaseFolded();
            const bool has_letters =
                std::any_of(captions[i].begin(), captions[i].end(), [](QChar c) { return c.isLetterOrNumber(); });
            // A caption is marked exactly when it contains a letter or digit. One whose letters
            // are all taken still gets a mark, which it then shares.
            QCOMPARE(!letter.isNull(), has_letters);
            if (!letter.isNull()) {
                QVERIFY(letter.isLetterOrNumber());
                letters.insert(letter);
            }
        }
        // The set merges shared letters, so {"a", "A", "a"} has three marks but a size of 1.
        QCOMPARE(static_cast<int>(letters.size()), distinct_letters);
    }

    void accessLetterIsReadFromTheMark_data()
    {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("letter");
        // The letter comes back as a capital whatever its case in the caption.
        QTest::newRow("first") << "&afrique"
                               << "A";
        QTest::newRow("inside") << "a&merique"
                                << "M";
        // The doubled ampersand has to be skipped as a pair. If its second half were read as a
        // mark, the answer would be D.
        QTest::newRow("an ampersand of the text first") << "R&&D &x"
                                                        << "X";
        QTest::newRow("only ampersands of the text") << "R&&D"
                                                     << "";
        QTest::newRow("no mark") << "Congo"
                                 << "";
        // An ampersand with nothing after it marks no letter, so the result is empty rather than a
        // read past the end.
        QTest::newRow("a mark at the end") << "Congo&"
                                           << "";
    }
    void accessLetterIsReadFromTheMark()
    {
        QFETCH(QString, marked);
        QFETCH(QString, letter);
        QCOMPARE(access_letter(marked), letter);
    }

    void accessLetterGoesToTheFirstFreeLetter()
    {
        // Earlier captions keep their first letter when nothing forces them to give way. Egypte
        // takes the E, so Ethiopie moves on to its second letter.
        QCOMPARE(with_access_letters({"Ghana", "Egypte", "Ethiopie"}), (QStringList{"&Ghana", "&Egypte", "E&thiopie"}));
    }

    // Light, dark and high-contrast desktop palettes: the panels' border must stand out at
    // least 3 to 1 from the panel and from the window behind it, whatever the palette's mid tone.
    void panelBorderStandsOutFromPanelAndWindow_data()
    {
        // Window is the colour behind the panel and base the panel's own background. The border
        // has to stand out from both at once.
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("mid");
        QTest::addColumn<QColor>("text");
        // QColor ignores the alpha bits of a QRgb, so these six-digit values are opaque. The mid
        // tone here reaches only about 2 to 1 on the white base, so it cannot serve as the border
        // unchanged.
        QTest::newRow("Fusion light") << QColor(QRgb(0xefefef)) << QColor(QRgb(0xffffff)) << QColor(QRgb(0xb8b8b8))
                                      << QColor(QRgb(0x000000));
        QTest::newRow("Adwaita light") << QColor(QRgb(0xf6f5f4)) << QColor(QRgb(0xffffff)) << QColor(QRgb(0xdeddda))
                                       << QColor(QRgb(0x2e3436));
        QTest::newRow("Adwaita dark") << QColor(QRgb(0x353535)) << QColor(QRgb(0x242424)) << QColor(QRgb(0x272727))
                                      << QColor(QRgb(0xffffff));
        QTest::newRow("Breeze dark") << QColor(QRgb(0x31363b)) << QColor(QRgb(0x232629)) << QColor(QRgb(0x2b3034))
                                     << QColor(QRgb(0xeff0f1));
        QTest::newRow("mid tone darker than the dark window")
            << QColor(QRgb(0x404040)) << QColor(QRgb(0x303030)) << QColor(QRgb(0x101010)) << QColor(QRgb(0xe0e0e0));
        // Mid equals both backgrounds, a contrast of 1 to 1. Among these four colours only the
        // text colour differs from them.
        QTest::newRow("high contrast black")
            << QColor(QRgb(0x000000)) << QColor(QRgb(0x000000)) << QColor(QRgb(0x000000)) << QColor(QRgb(0xffffff));
        QTest::newRow("high contrast white")
            << QColor(QRgb(0xffffff)) << QColor(QRgb(0xffffff)) << QColor(QRgb(0xffffff)) << QColor(QRgb(0x000000));
        QTest::newRow("coloured") << QColor(QRgb(0xdde6f0)) << QColor(QRgb(0xfffff0)) << QColor(QRgb(0xa0b0c0))
                                  << QColor(QRgb(0x102040));
    }
    void panelBorderStandsOutFromPanelAndWindow()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, base);
        QFETCH(QColor, mid);
        QFETCH(QColor, text);
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Mid, mid);
        palette.setColor(QPalette::Text, text);
        const QColor border = panel_border_colour(palette);
        // The colour's name is printed on failure, since the test fixes a minimum contrast and not
        // a particular shade.
        QVERIFY2(contrast_ratio(border, base) >= 3.0, qPrintable(border.name()));
        QVERIFY2(contrast_ratio(border, window) >= 3.0, qPrintable(border.name()));
    }

    // The shade is worked out once per palette: a panel painted after a change of palette (a
    // switch to a dark theme) must take the new palette's shade, not the one painted before.
    void panelBorderFollowsAChangeOfPalette()
    {
        TextPanelWidget panel(QStringLiteral("Memo1"), nullptr);
        panel.resize(81, 66);
        // grab() paints the panel at once, without its being shown, and the corner pixel is taken
        // as the border. A border that was inset or had rounded corners would need another sample
        // point.
        const auto painted_border = [&panel] { return QColor(panel.grab().toImage().pixel(0, 0)); };
        QPalette light;
        light.setColor(QPalette::Window, QRgb(0xefefef));
        light.setColor(QPalette::Base, QRgb(0xffffff));
        light.setColor(QPalette::Mid, QRgb(0xb8b8b8));
        light.setColor(QPalette::Text, QRgb(0x000000));
        QPalette dark;
        dark.setColor(QPalette::Window, QRgb(0x353535));
        dark.setColor(QPalette::Base, QRgb(0x242424));
        dark.setColor(QPalette::Mid, QRgb(0x272727));
        dark.setColor(QPalette::Text, QRgb(0xffffff));
        // If both palettes gave the same shade, a stale one would go unnoticed in the loop.
        QVERIFY(panel_border_colour(light) != panel_border_colour(dark));
        // Going back to the light palette also checks that a shade is renewed on a return to
        // earlier colours, not only on the first change.
        for (const QPalette& palette : {light, dark, light}) {
            panel.setPalette(palette);
            QCOMPARE(painted_border(), panel_border_colour(palette));
        }
    }

    void contrastRatioRunsFromOneToTwentyOne_data()
    {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("ratio");
        // With relative luminances of 1 and 0 the ratio is (1 + 0.05) / (0 + 0.05) = 21, the
        // highest possible.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        // The order of the arguments must not matter: the lighter colour always goes on top of the
        // fraction.
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same grey") << QColor(QRgb(0x777777)) << QColor(QRgb(0x777777)) << 1.0;
        // #767676 is the lightest grey that reads 4.5 to 1 on white.
        QTest::newRow("grey on white") << QColor(QRgb(0x767676)) << QColor(Qt::white) << 4.54;
        // Red has a luminance of 0.2126, so the ratio is 0.2626 / 0.05, about 5.25. This row
        // checks the weight of a single channel, which greys cannot show.
        QTest::newRow("pure red on black") << QColor(Qt::red) << QColor(Qt::black) << 5.25;
    }
    void contrastRatioRunsFromOneToTwentyOne()
    {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, ratio);
        // The expected ratios are rounded to two decimals, hence a fixed tolerance in place of
        // QCOMPARE's much tighter one.
        QVERIFY2(std::abs(contrast_ratio(first, second) - ratio) < 0.01,
                 qPrintable(QString::number(contrast_ratio(first, second))));
    }

    // Ampersands of the text are doubled so that they are not taken for marks. "&" has no letter
    // to mark, so it is doubled and nothing more.
    void ampersandInACaptionStaysText() { QCOMPARE(with_access_letters({"R&D", "&"}), (QStringList{"&R&&D", "&&"})); }
};

// Unlike an appless main, this one creates the application object that applicationFilePath() and
// the painted panel need.
QTEST_MAIN(WindowRulesTest)
#include "window_rules_test.moc"
